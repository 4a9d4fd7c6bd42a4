#!/usr/bin/env bash
# check_package.sh BUILD_DIR VERSION WITH_WINDOW: builds the Debian package from BUILD_DIR's
# install rules with CPack, in a temporary folder, and checks what apt and dpkg rely on: the
# file name, where the files go, and the control fields (Depends from dpkg-shlibdeps).
# Exits 77 (skipped) where the Debian tools are missing.
set -euo pipefail
build=$1 version=$2 window=$3

for tool in dpkg-deb dpkg-shlibdeps cpack; do
    if ! command -v "$tool" >/dev/null; then
        echo "skipped: $tool is missing (Debian's dpkg-dev provides the package tools)"
        exit 77
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The test build's programs carry the sanitizers, so they also depend on their run-time
# libraries; everything else is what scripts/package's Release build gives. gzip is quicker
# than the package's xz and checks the same things.
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" \
    -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    fail "cpack did not build the package"
fi
deb="$work/velvane_${version}_$(dpkg --print-architecture).deb"
[[ -f "$deb" ]] || fail "no $(basename "$deb"); cpack made: $(ls "$work")"

contents=$(dpkg-deb -c "$deb")
expected=(./usr/bin/velvane-cli ./usr/share/mime/packages/velvane.xml
          ./usr/share/man/man1/velvane-cli.1.gz)
if [[ "$window" == 1 ]]; then
    expected+=(./usr/bin/velvane ./usr/share/applications/velvane.desktop
               ./usr/share/icons/hicolor/scalable/apps/velvane.svg)
fi
for file in "${expected[@]}"; do
    line=$(grep -E " $file\$" <<<"$contents") || fail "$file is not in the package"
    [[ "$line" == *" root/root "* ]] || fail "$file is not owned by root: $line"
done
while read -r mode owner size day time path; do
    [[ "$path" == ./usr/* || "$path" == ./ ]] || fail "$path lies outside /usr"
    [[ "$path" != ./usr/local/* && "$path" != ./usr/include/* && "$path" != *.a ]] ||
        fail "$path does not belong in the package"
    if [[ "$path" == ./usr/bin/?* ]]; then
        [[ "$mode" == -rwxr-xr-x ]] || fail "$path has mode $mode"
    fi
done <<<"$contents"

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == velvane ]] || fail "Package: $(field Package)"
[[ $(field Version) == "$version" ]] || fail "Version: $(field Version)"
[[ $(field Section) == graphics ]] || fail "Section: $(field Section)"
[[ $(field Maintainer) =~ ^.+\ \<.+@.+\>$ ]] || fail "Maintainer: $(field Maintainer)"
# A synopsis, then an extended description in lines that fit a terminal.
description=$(field Description)
[[ $(wc -l <<<"$description") -ge 2 ]] || fail "Description has no extended part: $description"
long=$(awk 'length > 80' <<<"$description")
[[ -z "$long" ]] || fail "Description lines over 80 columns: $long"
# No dependency is listed by hand: each of these comes from dpkg-shlibdeps.
depends=$(field Depends)
needed=(libc6 libstdc++6 libpng16-16)
[[ "$window" == 1 ]] && needed+=(libqt6widgets6 libqt6gui6 libqt6core6)
for package in "${needed[@]}"; do
    [[ ", $depends," == *", $package "* || ", $depends," == *", $package,"* ]] ||
        fail "Depends lacks $package: $depends"
done
echo "package $(basename "$deb"): $(grep -c . <<<"$contents") entries, Depends: $depends"
