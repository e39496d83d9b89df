#!/usr/bin/env bash
# Makes po/tovalinn.pot, the template every translation starts from, out of the texts the game's
# source marks for translation (Tr, TrN and N_), with the comments for translators above them.
#   scripts/update-pot.sh           writes po/tovalinn.pot
#   scripts/update-pot.sh --check   fails when po/tovalinn.pot is not what the source makes
# After it, `msgmerge --update po/LANG.po po/tovalinn.pot` brings a translation up to date.
set -euo pipefail
cd "$(dirname "$0")/.."
version=$(sed -n 's/^project(Tovalinn VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
mapfile -t sources < <(find src -name '*.cpp' -o -name '*.h' | grep -v '^src/board/' | LC_ALL=C sort)
made=$(mktemp)
trap 'rm -f "$made"' EXIT
xgettext --from-code=UTF-8 --language=C++ --keyword=Tr --keyword=TrN:1,2 --keyword=N_ \
    --add-comments=TRANSLATORS: --sort-by-file --package-name=tovalinn \
    --package-version="$version" --msgid-bugs-address='' \
    --copyright-holder='the Tovalinn developers' -o "$made" "${sources[@]}" 2>&1 |
    { grep -v -e 'msgid-bugs-address' -e 'Makevars' -e 'MSGID_BUGS_ADDRESS' -e 'specify an' \
        -e 'embedded URL' >&2 || true; }
# The launcher entry and the AppStream description, by gettext's own rules for them.
xgettext --join-existing --sort-by-file -o "$made" \
    packaging/io.github.tovalinn.Tovalinn.desktop \
    packaging/io.github.tovalinn.Tovalinn.metainfo.xml.in 2>&1 |
    { grep -v -e 'CHARSET' -e 'Message conversion' >&2 || true; }
# What the template says is its texts and the notes for translators: not its header (whose date
# changes on every run), nor where each text was found or the flags xgettext adds, both of which
# differ between gettext's versions.
texts_of() { sed '1,/^$/d' "$1" | grep -v -e '^#:' -e '^#,'; }
if [ "${1:-}" = --check ]; then
    if ! diff -u <(texts_of po/tovalinn.pot) <(texts_of "$made") >&2; then
        echo "po/tovalinn.pot is out of date: run scripts/update-pot.sh" >&2
        exit 1
    fi
    exit 0
fi
if [ -f po/tovalinn.pot ] &&
    diff -q <(sed '1,/^$/d' po/tovalinn.pot) <(sed '1,/^$/d' "$made") >/dev/null; then
    exit 0  # the same texts from the same places: the file and its date stay
fi
cp "$made" po/tovalinn.pot
echo "po/tovalinn.pot: $(grep -c '^msgid ' po/tovalinn.pot) texts"
