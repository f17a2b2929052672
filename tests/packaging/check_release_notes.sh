#!/bin/sh
# A new version needs its entry in the metainfo's release list and in the package's changelog.
#   check_release_notes.sh VERSION METAINFO CHANGELOG
version=$1
status=0
grep -q "<release version=\"$version\"" "$2" || { echo "$2 has no <release version=\"$version\">"; status=1; }
head -1 "$3" | grep -q "^pendulo ($version)" || { echo "$3 does not start with pendulo ($version)"; status=1; }
exit $status
