#!/usr/bin/env bash
# The demo's tables are Shift-JIS, as the engine reads them.  Their sources are
# the UTF-8 files under demo/text/; this writes each one's CP932 form to the
# same path below demo/ (demo/text/system/setting.csv -> demo/system/setting.csv).
# Run it after editing a source; a test checks that the two agree.
set -euo pipefail
cd "$(dirname "$0")"
find text -type f | sort | while read -r src; do
  out=${src#text/}
  mkdir -p "$(dirname "$out")"
  iconv -f UTF-8 -t CP932 "$src" > "$out"
done
