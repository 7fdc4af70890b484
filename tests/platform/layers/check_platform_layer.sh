#!/bin/sh
# check_platform_layer.sh SOURCE_DIR BUILD_DIR MAKE_PROGRAM [TARGET->LINKED ...]
# Fails for each upward link given and for each platform object whose
# recorded dependencies include a header under SOURCE_DIR/filters/.
source_dir=$(realpath "$1")
build_dir=$(realpath "$2")
make_program=$3
shift 3
status=0
for link in "$@"; do
  echo "platform target links a filters target: $link"
  status=1
done

cd "$build_dir" || exit 1
pairs=$(mktemp)
trap 'rm -f "$pairs"' EXIT
# One "object dependency" line per dependency of an object under platform/.
if [ -f build.ninja ]; then
  "$make_program" -t deps | awk '
    /^[^ \t]/ { object = $1; sub(/:$/, "", object); next }
    NF && object ~ /^platform\// { print object, $1 }' >"$pairs"
else
  find platform -name '*.o.d' | while read -r depfile; do
    tr -s ' \\\n' '\n\n\n' <"$depfile" | awk -v object="$depfile" 'NR > 1 && NF { print object, $1 }'
  done >"$pairs"
fi

objects=$(cut -d' ' -f1 "$pairs" | sort -u | wc -l)
if [ "$objects" -eq 0 ]; then
  echo "no dependency records for platform objects under $build_dir: build the tree first"
  exit 1
fi

upward=$(grep '/filters/' "$pairs" | while read -r object header; do
  resolved=$(realpath -m "$header")
  case $resolved in
    "$source_dir"/filters/*) echo "$object includes $resolved" ;;
  esac
done)
if [ -n "$upward" ]; then
  echo "$upward"
  status=1
fi
echo "checked $objects platform objects"
exit $status
