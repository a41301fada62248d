# Sourced by the Windows tests: check DESCRIPTION COMMAND... runs the command, says ok or
# FAILED with its output, and counts the failures in $failures. Needs $work for that output.
failures=0
check() {
  local description=$1
  shift
  if "$@" >"$work/output" 2>&1; then
    echo "ok: $description"
  else
    echo "FAILED: $description"
    sed 's/^/  /' "$work/output"
    failures=$((failures + 1))
  fi
}
