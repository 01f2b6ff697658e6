#!/usr/bin/env bash
# Kills a real running player (kill -9) at random moments while it plays a movie and writes the
# recovery record every second, and checks after each kill that set.ini is whole: every line a
# section, a key or blank, the record with all its keys, and every key the file held before the
# kill still there. Prints how many of the kills left the file whole.
#
#   bench/recovery_kill.sh [build folder, default build] [kills, default 100]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
kills="${2:-100}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target zevra >/dev/null

# The program's folder is the executable's: a copy of its own keeps the build folder clean.
folder="$(mktemp -d)"
trap 'rm -rf "$folder"' EXIT
cp "$build/bin/zevra" "$folder/"
cp -r "$build/bin/Language" "$folder/"
movie="$folder/movie.swf"
cp "$folder/Language/English.swf" "$movie"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"

check() {
    python3 - "$folder/set.ini" "$folder/keys.before" <<'PY'
import re, sys
path, before_path = sys.argv[1], sys.argv[2]
record = ["currentframe", "totalframes", "path", "time", "date", "percentage", "unload"]
try:
    text = open(path, "rb").read().decode("utf-8")
except (OSError, UnicodeDecodeError) as error:
    print(f"unreadable: {error}")
    sys.exit(1)
keys, section = set(), None
for line in text.replace("\r\n", "\n").split("\n"):
    line = line.strip()
    if not line or line.startswith(";"):
        continue
    if re.fullmatch(r"\[[^\]]*\]", line):
        section = line[1:-1].lower()
    elif "=" in line and section is not None:
        keys.add(section + "/" + line.split("=", 1)[0].strip().lower())
    else:
        print(f"broken line: {line!r}")
        sys.exit(1)
missing = [k for k in record if "lastplayed/" + k not in keys]
try:
    before = set(open(before_path).read().split())
except OSError:
    before = set()
lost = sorted(before - keys)
if missing or lost:
    print(f"missing {missing} lost {lost}")
    sys.exit(1)
open(before_path, "w").write("\n".join(sorted(keys)))
PY
}

whole=0
leftovers=0
for ((i = 1; i <= kills; i++)); do
    "$folder/zevra" >/dev/null 2>&1 &
    pid=$!
    sleep 0.3
    # The movie arrives as a second copy would hand it over.
    printf '[running]\r\npath=%s\r\n' "$movie" >"$folder/running.tmp"
    mv "$folder/running.tmp" "$folder/running.dat"
    # A random moment 0.3 to 3.2 seconds after the start: the record is rewritten every second,
    # so the kills fall before, during and after writes.
    sleep "$(printf '0.%03d' $((RANDOM % 1000)))"
    sleep "$((RANDOM % 2)).$((RANDOM % 10))"
    ((i > 1)) || sleep 1.2 # the first run lives to write its first record
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "kill $i: the player had ended by itself"
        exit 1
    fi
    kill -9 "$pid"
    wait "$pid" 2>/dev/null || true
    if check; then
        whole=$((whole + 1))
    else
        echo "kill $i: set.ini is not whole"
    fi
    # What a save cut short leaves beside the file is not the file itself.
    for left in "$folder"/set.ini.* "$folder"/positions.ini.*; do
        [[ -e "$left" ]] && leftovers=$((leftovers + 1)) && rm -f "$left"
    done
done
echo "kills: $kills, set.ini whole and readable with every key after: $whole"
echo "unfinished temporary files left beside it: $leftovers"
grep -A8 '^\[Lastplayed\]' "$folder/set.ini"
[[ "$whole" -eq "$kills" ]]
