#!/usr/bin/env bash
# The board's page in a real browser: Debian's chromium, headless, at 360 and 1024 px wide. A
# board on loopback is given runs under awkward names (24 wide characters, 24 W's, markup);
# then every name must be on the page, and no element may reach past the page's right edge.
# The DOM and a screenshot at each width are left in the work folder for people to look at.
#   page_in_browser.sh BOARD WORK_FOLDER
set -uo pipefail
board=$1
work=$2
project=$(cd "$(dirname "$0")/../.." && pwd)
rm -rf "$work"
mkdir -p "$work/data" "$work/runs" "$work/profile" "$work/home" "$work/config" "$work/cache"
browser=$(command -v chromium || command -v chromium-browser) ||
    { echo "FAIL: chromium is not installed (apt-get install chromium)"; exit 1; }

# shellcheck source=board_process.sh
source "$(dirname "$0")/board_process.sh"
fail() {
    echo "FAIL: $*"
    exit 1
}

start_board 1 --font "$project/files/digi.ttf"
url=$URL

names=("Ada" "トヴァリンの洞窟を歩く者トヴァリンの洞窟を歩く者" "WWWWWWWWWWWWWWWWWWWWWWWW" "<b>bold</b> & co"
    "Zoë" "x")
# send FILE N: the run as the Nth name, with that name's own key.
send() {
    local status
    status=$(curl -s -o /dev/null -w '%{http_code}' --max-time 30 -X POST \
        -H "X-Tovalinn-Name: ${names[$2]}" -H "X-Tovalinn-Key: key-of-player-$2-0123456789" \
        --data-binary "@$1" "$url/api/runs")
    [ "$status" = 201 ] || fail "sending $1 as ${names[$2]} answered $status"
}
i=0
for run in "$project"/tests/replays/*.replay; do
    send "$run" $((i % ${#names[@]}))
    i=$((i + 1))
done

# A page of our own shows the board's, as the board served it, in frames of each width and
# measures it there. The frames hold the page's own text (srcdoc), with the board as the base of
# its links, so that the measuring page may look inside them.
curl -s --max-time 10 "$url/" >"$work/served.html" || fail "the board did not serve its page"
page=$(sed "s|<head>|<head><base href=\"$url/\">|; s/&/\&amp;/g; s/\"/\&quot;/g" "$work/served.html")
cat >"$work/measure.html" <<HTML
<!DOCTYPE html><html><body>
<iframe id="w360" srcdoc="$page" style="width:360px;height:3000px;border:0"></iframe>
<iframe id="w1024" srcdoc="$page" style="width:1024px;height:3000px;border:0"></iframe>
<pre id="out">waiting</pre>
<script>
let loaded = 0;
function measure() {
  const lines = [];
  for (const id of ["w360", "w1024"]) {
    const frame = document.getElementById(id);
    const doc = frame.contentDocument;
    const width = doc.documentElement.clientWidth;
    if (doc.documentElement.scrollWidth > width)
      lines.push(id + " OVERFLOW page " + doc.documentElement.scrollWidth + " > " + width);
    for (const element of doc.body.querySelectorAll("*")) {
      const box = element.getBoundingClientRect();
      if (box.width > 0 && box.right > width + 0.5)
        lines.push(id + " OVERFLOW " + element.tagName + " '" +
                   element.textContent.slice(0, 40) + "' ends at " + box.right + " > " + width);
    }
    lines.push(id + " TEXT " + doc.body.innerText.replace(/\s+/g, " "));
  }
  document.getElementById("out").textContent = lines.join("\n");
}
for (const frame of document.querySelectorAll("iframe"))
  frame.addEventListener("load", () => {
    if (++loaded < 2) return;
    setTimeout(() => {
      try { measure(); } catch (error) { document.getElementById("out").textContent = "ERROR " + error; }
    }, 500);
  });
</script></body></html>
HTML

# The browser gets homes of its own, as the game does: with only --user-data-dir it still makes
# folders in the caller's configuration and cache (and dconf's). Nothing it would fetch for itself
# (updates, sync, its background requests) is asked for: this test is about the page alone.
chrome() {
    HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache \
        timeout 60 "$browser" --headless --no-sandbox --disable-gpu --disable-dev-shm-usage \
        --no-first-run --disable-background-networking --disable-component-update \
        --disable-sync --user-data-dir="$work/profile" "$@" 2>>"$work/chromium.log"
}
chrome --disable-web-security --virtual-time-budget=15000 --dump-dom "file://$work/measure.html" \
    >"$work/measured.html" || fail "chromium could not measure the page (see $work/chromium.log)"
# What the measuring page wrote: its <pre> alone, not its script.
sed -n '/<pre id="out">/,/<\/pre>/p' "$work/measured.html" |
    sed 's/<pre id="out">//; s/<\/pre>.*//; s/&lt;/</g; s/&gt;/>/g; s/&amp;/\&/g' >"$work/measured.txt"
grep -q 'w1024 TEXT' "$work/measured.txt" || fail "the page was never measured: $(head -c 300 "$work/measured.txt")"
if grep -q OVERFLOW "$work/measured.txt"; then
    grep OVERFLOW "$work/measured.txt" | head -n 10
    fail "something reaches past the page's edge"
fi
for width in 360 1024; do
    text=$(grep "w$width TEXT" "$work/measured.txt")
    for name in "${names[@]}"; do
        grep -qF -- "$name" <<<"$text" || fail "at $width px the page does not show $name"
    done
    chrome --dump-dom "$url/" >"$work/page-$width.html"
    chrome --window-size="$width,2400" --screenshot="$work/page-$width.png" "$url/" >/dev/null
    [ -s "$work/page-$width.png" ] || fail "no screenshot at $width px"
done
echo "every name shown and nothing past the edge at 360 and 1024 px (screenshots in $work)"
