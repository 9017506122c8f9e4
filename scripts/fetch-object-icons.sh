#!/usr/bin/env bash
# Fetches the Material Design Icons SVG set from the npm registry and copies
# the pictures chosen in resources/object_icons/icon_table.tsv (one per
# built-in object icon name) into resources/object_icons/svg/. Only needed to
# change the choice; the build uses the committed files.
set -euo pipefail
cd "$(dirname "$0")/.."
VERSION=${1:-7.4.47}
DEST=resources/object_icons
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT

(cd "$TMP" && npm pack --silent "@mdi/svg@$VERSION" >/dev/null && tar xzf mdi-svg-*.tgz)
rm -rf "$DEST/svg"
mkdir -p "$DEST/svg"
grep -v '^#' "$DEST/icon_table.tsv" | while IFS=$'\t' read -r name file; do
  src="$TMP/package/svg/$file.svg"
  if [ ! -f "$src" ]; then
    echo "fetch-object-icons: $name: no picture named $file in @mdi/svg $VERSION" >&2
    exit 1
  fi
  cp "$src" "$DEST/svg/$file.svg"
done
cp "$TMP/package/LICENSE" "$DEST/LICENSE"
echo "fetch-object-icons: $(ls "$DEST/svg" | wc -l) pictures from @mdi/svg $VERSION"
