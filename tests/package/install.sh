#!/usr/bin/env bash
# The Octave package installed the way a user installs it:
#
#   bash install.sh <path to octave-cli> <package tarball> <toolbox dir>
#
# A first Octave saves the results of family_calls.m on the toolbox folder; a fresh Octave then
# installs the tarball with pkg into a temporary prefix, with temporary package lists (installed.m),
# loads it and holds the package's results against those bits, then uninstalls it. Everything
# lives in one temporary folder (pkg's own scratch folders too), removed on every exit.
# Exits 0 on success, 1 on a failure, 2 for a bad command line.
set -u

if [[ $# -ne 3 ]]; then
  echo "usage: install.sh <path to octave-cli> <package tarball> <toolbox dir>" >&2
  exit 2
fi
octave=$1
tarball=$(realpath -e "$2" 2>/dev/null) || { echo "install: no tarball $2" >&2; exit 2; }
toolbox=$(cd "$3" 2>/dev/null && pwd) || { echo "install: no toolbox folder $3" >&2; exit 2; }
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

tmp=$(mktemp -d "${TMPDIR:-/tmp}/vemba-package.XXXXXX") || exit 1
trap 'rm -rf -- "$tmp"' EXIT
mkdir "$tmp/scratch"
run_octave() { TMPDIR="$tmp/scratch" "$octave" --no-gui --norc --quiet --no-history "$@"; }

# The same calls on the toolbox folder, run from a folder without plug-ins.
cd "$tmp" || exit 1
run_octave --eval "
  addpath ('$toolbox'); addpath ('$here');
  if (! strcmp (fileparts (which ('vembarect')), '$toolbox'))
    fprintf (stderr, 'install: vembarect resolves to %s\n', which ('vembarect')); exit (1);
  endif
  r = family_calls ();
  save ('-binary', '$tmp/toolbox.mat', 'r');" || { echo "install: the toolbox's calls failed" >&2; exit 1; }

run_octave "$here/installed.m" "$tmp" "$tarball" "$toolbox" "$tmp/toolbox.mat"
