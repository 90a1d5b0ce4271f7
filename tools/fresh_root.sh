#!/usr/bin/env bash
# A newcomer's first hour on a clean Debian 12, kept from drifting: in a
# minimal root made by debootstrap, install exactly the README's package
# lines with apt-get, then do what the README says, as an ordinary user:
# make run's build (with the program checking the demo books it opens),
# then make test. The README's first "sudo apt-get install" line is the
# build tools, the second the test tools; nothing else is installed, so a
# package the README forgets fails here.
#
#   tools/fresh_root.sh [ROOT]     (as root; debootstrap, network to Debian's
#                                   mirror and to the npm registry)
#
# ROOT (default: a new folder under /var/tmp) is removed at the end unless
# TALLIMON_FRESH_ROOT_KEEP=1. The tree tested is the repository's HEAD, as a
# clean clone has it. TALLIMON_DEBIAN_MIRROR overrides the mirror taken from
# this machine's apt sources; JOBS is passed on to make. Every mount and
# process of the run lives in namespaces of its own, gone when it ends.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
readme="$repo/README.md"
user=newcomer

say() { printf '\n== fresh root: %s\n' "$*"; }
die() { printf 'fresh root: %s\n' "$*" >&2; exit 1; }

[ "$(id -u)" -eq 0 ] || die "needs root (debootstrap, chroot, mounts)"
command -v debootstrap >/dev/null || die "needs debootstrap (apt-get install debootstrap)"

# The README's package lines, as a newcomer would paste them.
mapfile -t lines < <(sed -n 's/^ *sudo apt-get install \+//p' "$readme" | sed 's/ *#.*$//')
[ "${#lines[@]}" -ge 2 ] || die "README.md: expected two 'sudo apt-get install' lines (the build tools, then the test tools), found ${#lines[@]}"
build_packages=${lines[0]}
test_packages=${lines[1]}
for p in $build_packages $test_packages; do
  [[ $p =~ ^[a-z0-9][a-z0-9.+-]*$ ]] || die "README.md: '$p' is not a package name"
done

# The mirror this machine's apt uses for Debian itself (not its security
# archive), else Debian's own.
mirror=${TALLIMON_DEBIAN_MIRROR:-}
if [ -z "$mirror" ]; then
  mirror=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.sources /etc/apt/sources.list.d/*.list 2>/dev/null |
    grep -oE 'https?://[^ ]*/debian/?( |$)' | grep -v security | head -n 1 | tr -d ' ') || true
  mirror=${mirror:-http://deb.debian.org/debian}
fi
security=${mirror%/debian*}/debian-security

root=${1:-$(mktemp -d /var/tmp/tallimon-fresh-root.XXXXXX)}
mkdir -p "$root"
chmod 755 "$root"  # the root of a system: every user walks through it (mktemp makes it 0700)
keep=${TALLIMON_FRESH_ROOT_KEEP:-0}
cleanup() {
  local status=$?
  if [ "$keep" = 1 ]; then
    echo "fresh root: kept in $root"
  else
    rm -rf --one-file-system "$root" "$root.debootstrap.log"
  fi
  exit "$status"
}
trap cleanup EXIT

say "debootstrap --variant=minbase bookworm $root $mirror"
debootstrap --variant=minbase bookworm "$root" "$mirror" > "$root.debootstrap.log" 2>&1 ||
  { tail -n 30 "$root.debootstrap.log"; die "debootstrap failed"; }
rm -f "$root.debootstrap.log"

# A Debian 12 as installed: its updates and security archives too.
cat > "$root/etc/apt/sources.list" <<EOF
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb $security bookworm-security main
EOF
cp /etc/resolv.conf "$root/etc/resolv.conf"
# The certificate authorities this machine adds to the system's own (a
# network whose proxy inspects TLS has one): npm reaches its registry
# through them here too. They go in when ca-certificates is installed.
if compgen -G "/usr/local/share/ca-certificates/*.crt" >/dev/null; then
  mkdir -p "$root/usr/local/share/ca-certificates"
  cp /usr/local/share/ca-certificates/*.crt "$root/usr/local/share/ca-certificates/"
fi
chroot "$root" useradd --create-home --shell /bin/bash "$user"
home=/home/$user
mkdir "$root$home/tallimon"
git -C "$repo" archive --format=tar HEAD | tar -x -C "$root$home/tallimon"
chroot "$root" chown -R "$user:$user" "$home/tallimon"

jobs=${JOBS:+JOBS=$JOBS}
# What runs inside: the packages as root, the README's commands as the user.
cat > "$root/root/first-hour.sh" <<EOF
#!/bin/bash
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive LANG=C.UTF-8
as_user() { runuser -l $user -c "cd ~/tallimon && \$1"; }
say() { printf '\n== fresh root: %s\n' "\$*"; }

say "apt-get install $build_packages"
apt-get update -q
apt-get install -y -q $build_packages

say "make run's build, and the demo books it opens checked"
as_user "make demo-books $jobs"
as_user "build/tallimon -C build/demo-books check"

say "apt-get install $test_packages"
apt-get install -y -q $test_packages

say "make test"
as_user "make test $jobs"
say "passed"
EOF
chmod +x "$root/root/first-hour.sh"

# Mounts in a namespace of their own (nothing to undo, nothing seen by this
# machine), processes in one too (a tmux server a test leaves is ended
# with it); a pseudo-terminal instance of its own for tmux and the
# pseudo-terminal tests, shared memory for chromium.
unshare --mount --propagation private --pid --fork bash -euc '
  root=$1
  mount -t proc proc "$root/proc"
  mount -t sysfs sysfs "$root/sys"
  mount -t devpts -o newinstance,ptmxmode=0666,gid=5,mode=0620 devpts "$root/dev/pts"
  rm -f "$root/dev/ptmx" && ln -s pts/ptmx "$root/dev/ptmx"
  mkdir -p "$root/dev/shm" && mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
  exec chroot "$root" /root/first-hour.sh
' fresh-root "$root"
