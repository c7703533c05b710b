# Sourced by demo/run and tests/run: makes sure this machine has the Debian
# packages a script needs before it builds anything.
#
#   need_packages WHO ENTRY...
#
# Each ENTRY is PACKAGE:KIND:WHAT, where KIND says how to tell that the
# package is there: "cmd" a program WHAT on PATH, "file" a path WHAT (a
# glob: any match will do), "py" a module WHAT that /usr/bin/python3
# imports. When some are missing: as root, installs them with apt-get and
# says which; as anyone else, prints the one apt-get line to run as root
# and exits with status 1. WHO names the script in every message.

# The packages of ENTRY... that this machine lacks, one a line.
missing_packages() {
  local entry package kind what found
  for entry in "$@"; do
    IFS=: read -r package kind what <<<"$entry"
    case $kind in
      # command -v names a file that is not executable when no other is
      # found; that one is no program.
      cmd) found=$(command -v "$what" 2>/dev/null) && [ -x "$found" ] &&
        continue ;;
      file) compgen -G "$what" >/dev/null && continue ;;
      py) [ -x /usr/bin/python3 ] &&
        /usr/bin/python3 -c "import $what" >/dev/null 2>&1 && continue ;;
      *)
        echo "need_packages: unknown kind $kind in $entry" >&2
        exit 2
        ;;
    esac
    echo "$package"
  done | awk '!seen[$0]++'
}

need_packages() {
  local who=$1
  shift
  local missing
  missing=$(missing_packages "$@" | tr '\n' ' ')
  missing=${missing% }
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "$who: this machine lacks the Debian packages $missing; run" \
      "$who as root to install them, or install them as root with:" >&2
    echo "apt-get install $missing" >&2
    exit 1
  fi
  if ! command -v apt-get >/dev/null 2>&1; then
    echo "$who: this machine lacks the Debian packages $missing, and has" \
      "no apt-get to install them: install their equivalents by hand" >&2
    exit 1
  fi
  echo "$who: installing the Debian packages it needs: $missing"
  # Word splitting is meant: package names hold no spaces.
  # shellcheck disable=SC2086
  if ! DEBIAN_FRONTEND=noninteractive apt-get update -qq ||
    ! DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing; then
    echo "$who: apt-get could not install $missing (see its messages" \
      "above); install them by hand: apt-get install $missing" >&2
    exit 1
  fi
  local still
  still=$(missing_packages "$@" | tr '\n' ' ')
  still=${still% }
  if [ -n "$still" ]; then
    echo "$who: apt-get installed $missing, yet $who still does not" \
      "find $still; see that PATH holds /usr/bin" >&2
    exit 1
  fi
}
