#!/bin/sh
# fitcheck on one reference set, then numpy's polyfit on the same file.
fitcheck=$1 file=$2 peer=$3
[ -f "$file" ] || { echo "no reference set $file: skipped"; exit 77; }
"$fitcheck" "$file"; rc=$?
for py in /usr/bin/python3 python3; do
  if "$py" -c "import numpy" 2>/dev/null; then "$py" "$peer" "$file"; break; fi
done
exit $rc
