#!/bin/sh
# Runs a test program with HOME and the XDG folders pointing at folders made
# for the run, as a user's environment would: nothing may appear in them.
#   own_folders_test.sh PROGRAM [ARGUMENTS...]
watch=$(mktemp -d "${TMPDIR:-/tmp}/zelkwatch-XXXXXX") || exit 1
trap 'rm -rf "$watch"' EXIT
for d in home config data cache desktop; do mkdir "$watch/$d" || exit 1; done
HOME=$watch/home XDG_CONFIG_HOME=$watch/config XDG_DATA_HOME=$watch/data XDG_CACHE_HOME=$watch/cache \
  XDG_DESKTOP_DIR=$watch/desktop "$@" >"$watch/log" 2>&1
rc=$?
if [ $rc -ne 0 ]; then
  cat "$watch/log"
  echo "the program failed ($rc)"
  exit 1
fi
left=$(find "$watch" -mindepth 2)
if [ -n "$left" ]; then
  echo "the program wrote into the user's folders:"
  echo "$left"
  exit 1
fi
exit 0
