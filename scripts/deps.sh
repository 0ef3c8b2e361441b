# Installs the Debian packages the build and the tests need, only those missing.
KLV_PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config lld
  qt6-base-dev libgl-dev libqt6svg6
  googletest libgtest-dev libgmock-dev
  libregina3-dev regina-rexx
  libsqlite3-dev
  fonts-liberation poppler-utils locales
  xvfb xauth
  cups-daemon cups-client cups-filters printer-driver-cups-pdf ghostscript
)

klv_ensure_packages() {
  local missing=()
  local p
  for p in "${KLV_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}

# The environment the tests (and the test discovery at build time) run in: offscreen
# windows and a private runtime directory, which Qt wants.
klv_test_environment() {
  export QT_QPA_PLATFORM=offscreen
  export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-/tmp/runtime-$(id -u)}"
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
}

# Sanitizer runs (build-time test discovery and bundling included): undefined
# behaviour halts with where it happened; leaks inside system libraries are not
# ours to mend; races inside uninstrumented system libraries are listed apart.
klv_sanitizer_environment() {
  local root
  root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
  if [ "${1:-}" = "--asan" ]; then
    export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
    export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/lsan.supp:print_suppressions=0}"
  elif [ "${1:-}" = "--tsan" ]; then
    export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tsan.supp}"
  fi
}
