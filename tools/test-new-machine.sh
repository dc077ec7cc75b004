#!/usr/bin/env bash
# The README's test command on a new machine: a minimal Debian 12 root, made with mmdebstrap from
# the Debian registry this machine reaches, holding Debian's required packages and make (the one
# thing the README asks for first), and a fresh clone of the committed tree. `make test` runs in
# it as root, through chroot, so every other package a test needs must come from the project's own
# install step (tools/install-deps.sh). Prints the packages that step installed and the result.
# Takes long (a root of its own, the packages, every test): not part of make test.
#
#   test-new-machine.sh                 JOBS=N sets make test's JOBS (default: nproc)
#   NEW_MACHINE_KEEP=1 test-new-machine.sh   keeps the root afterwards (its path is printed)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(git -C "$here/.." rev-parse --show-toplevel)
if [ "$(id -u)" -ne 0 ]; then
    echo "test-new-machine.sh: chroot and the mounts need root: run it as root (sudo)" >&2
    exit 2
fi
bash "$here/install-deps.sh" "to make a new Debian root" "$here/new-machine/packages.txt"

suite=bookworm
mirror=${NEW_MACHINE_MIRROR:-http://deb.debian.org/debian}
security=${NEW_MACHINE_SECURITY_MIRROR:-http://deb.debian.org/debian-security}
jobs=${JOBS:-$(nproc)}
work=$(mktemp -d "${TMPDIR:-/var/tmp}/quorvane-new-machine.XXXXXX")
root=$work/root
log=$repo/build/new-machine/make-test.log
mkdir -p "$(dirname "$log")"
mounted=()

# Ends what the tests left running inside the root, then unmounts in reverse order. The root is
# removed only when nothing is mounted below it any more: a removal through a mounted /dev would
# reach the machine's own.
cleanup() {
    local pid mount
    for pid in /proc/[0-9]*; do
        [ "$(readlink "$pid/root" 2>/dev/null)" = "$root" ] && kill -9 "${pid#/proc/}" 2>/dev/null
    done
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        mount=${mounted[i]}
        umount "$mount" 2>/dev/null || umount -l "$mount" || echo "test-new-machine.sh: could not unmount $mount" >&2
    done
    if findmnt -rn -o TARGET | grep -q "^$root"; then
        echo "test-new-machine.sh: mounts remain below $root; it is left in place" >&2
    elif [ -n "${NEW_MACHINE_KEEP:-}" ]; then
        echo "The root is kept in $root"
    else
        rm -rf "$work"
    fi
}
trap cleanup EXIT

start=$SECONDS
echo "Making a minimal Debian 12 root in $root from $mirror"
mmdebstrap --variant=minbase --include=make --quiet "$suite" "$root" \
    "deb $mirror $suite main" "deb $mirror $suite-updates main" "deb $security $suite-security main"
chroot "$root" dpkg-query -W -f='${Package}\n' | sort >"$work/before.txt"

# A fresh clone of what is committed, as CI takes it.
git clone --quiet --no-local "$repo" "$root/root/quorvane"
# The machine's own name service and trust, as a new machine of its kind has them: a registry may
# be reached through a proxy that shows a certificate of its own (npm fails on it otherwise). The
# certificate bundle, the local certificates it is made from (a package that installs
# ca-certificates makes it again) and the settings that name it.
for file in /etc/resolv.conf /etc/ssl/certs/ca-certificates.crt /etc/npmrc /usr/local/share/ca-certificates/* \
    "${NODE_EXTRA_CA_CERTS:-}" "${SSL_CERT_FILE:-}"; do
    [ -f "$file" ] || continue
    mkdir -p "$root$(dirname "$file")"
    cp "$file" "$root$file"
done
trust=()
for name in NODE_EXTRA_CA_CERTS SSL_CERT_FILE SSL_CERT_DIR; do
    if [ -n "${!name:-}" ]; then trust+=("$name=${!name}"); fi
done

mount_in() { # mount_in TARGET MOUNT-ARGUMENTS...
    local target=$root$1
    shift
    mkdir -p "$target"
    mount "$@" "$target"
    mounted+=("$target")
    mount --make-private "$target"
}
# The root a mount point of its own, as a machine's root is: unshare -m, which a test uses for
# a small disk of its own, fails on a root that is not.
mount_in / --bind "$root"
mount_in /proc -t proc proc
mount_in /sys -t sysfs sysfs
mount_in /dev --bind /dev
mount_in /dev/pts --bind /dev/pts
mount_in /dev/shm -t tmpfs -o mode=1777 tmpfs

echo "Running make test in the root (JOBS=$jobs); its output is in $log"
status=0
chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 CI=true JOBS="$jobs" "${trust[@]}" \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    bash -c 'cd /root/quorvane && make test' >"$log" 2>&1 || status=$?
chroot "$root" dpkg-query -W -f='${Package}\n' | sort >"$work/after.txt"

installed=$(comm -13 "$work/before.txt" "$work/after.txt")
echo "make test installed $(wc -w <<<"$installed") packages: $(tr '\n' ' ' <<<"$installed")"
grep -E "Installing [0-9]+ Debian packages" "$log" || true
grep -E "tests passed, [0-9]+ tests failed out of" "$log" || true
# What the failed tests left to look at: their screenshots and logs.
if [ "$status" -ne 0 ]; then
    rm -rf "$repo/build/new-machine/screenshots"
    for shots in "$root"/root/quorvane/build/*/Tests/Desktop/screenshots; do
        [ -d "$shots" ] || continue
        preset=$(basename "$(dirname "$(dirname "$(dirname "$shots")")")")
        mkdir -p "$repo/build/new-machine/screenshots"
        cp -r "$shots" "$repo/build/new-machine/screenshots/$preset"
    done
fi
if [ "$status" -eq 0 ]; then
    echo "make test passed on the new machine in $((SECONDS - start)) s"
else
    tail -n 60 "$log"
    echo "make test FAILED on the new machine (exit $status) after $((SECONDS - start)) s; the log: $log" >&2
fi
exit "$status"
