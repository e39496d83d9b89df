#!/usr/bin/env bash
# The game speaks the language the player's environment or settings ask for, as gettext reads
# them: a mistyped option answers, on standard error, with the translation of its last line.
#
#   languages.sh GAME PO_DIR
set -uo pipefail

game=$1
po=$2
# shellcheck source=game_process.sh
source "$(dirname "$0")/game_process.sh"
own_homes || exit 1
settings=$XDG_CONFIG_HOME/tovalinn/settings.txt
english="Try 'tovalinn --help' for more information."

fail() {
    echo "FAIL: $*"
    exit 1
}

# translated LANG: the line as po/LANG.po translates it.
translated() {
    LC_ALL=C.UTF-8 msggrep --no-wrap --msgid -F -e "$english" "$po/$1.po" | sed -n 's/^msgstr "\(..*\)"$/\1/p' |
        sed "s/\\\\\"/\"/g"
}

# said ENVIRONMENT...: the last line the game says on a mistyped option, in that environment
# alone (no other locale variable set).
said() {
    env -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LANG "$@" "$game" --no-such-option 2>&1 >/dev/null |
        tail -n 1
}

for language in de es fr ja; do
    [ -n "$(translated "$language")" ] || fail "po/$language.po does not translate the line"
    [ "$(translated "$language")" != "$english" ] || fail "po/$language.po keeps the English"
done

while read -r wanted environment; do
    expected=$english
    [ "$wanted" = en ] || expected=$(translated "$wanted")
    # shellcheck disable=SC2086  # the environment's words, one assignment each
    got=$(said $environment)
    [ "$got" = "$expected" ] || fail "with $environment: \"$got\", wanted the $wanted \"$expected\""
done <<'CASES'
fr LANGUAGE=fr LANG=en_US.UTF-8
de LANG=de_DE.UTF-8
ja LC_ALL=ja_JP.UTF-8 LANG=fr_FR.UTF-8
es LC_MESSAGES=es_ES.UTF-8
es LANGUAGE=pt_BR:pt:es LANG=pt_BR.UTF-8
en LANGUAGE=fr LC_ALL=C
en LANGUAGE=fr LANG=POSIX
en LANG=en_GB.UTF-8
en LANGUAGE=pt LANG=pt_PT.UTF-8
en TOVALINN_UNSET=1
CASES

# The language chosen on the options screen outranks the system's.
mkdir -p "$(dirname "$settings")"
printf 'version 2\nlanguage ja\n' >"$settings"
got=$(said LANG=fr_FR.UTF-8)
[ "$got" = "$(translated ja)" ] || fail "with the settings' Japanese and LANG=fr: \"$got\""
printf 'version 2\nlanguage en\n' >"$settings"
got=$(said LANGUAGE=fr LANG=fr_FR.UTF-8)
[ "$got" = "$english" ] || fail "with the settings' English and LANG=fr: \"$got\""
echo "ok: the game speaks what the environment and the settings ask for"
