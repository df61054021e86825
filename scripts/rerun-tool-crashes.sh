#!/usr/bin/env bash
# After a failed sanitizer test run: reruns the failed tests once if every
# one of them failed only because the leak checker itself crashed at exit
# ("LeakSanitizer has encountered a fatal error", its stop-the-world
# tracer caught a signal) after the test had passed. That crash is the
# checker's, and rare; a test that failed in any other way, or crashes the
# checker twice, fails the run.
#
#   scripts/rerun-tool-crashes.sh PRESET    (after ctest --preset PRESET)
set -euo pipefail
cd "$(dirname "$0")/.."
preset="$1"
log_dir="build/${preset}/Testing/Temporary"
failed="${log_dir}/LastTestsFailed.log"
[[ -s "${failed}" ]] || exit 1

checker_crashes=0
while IFS=: read -r _ name; do
  verdict=$(awk -v name="${name}" '
    $0 ~ ("^[0-9]+/[0-9]+ Testing: ") && substr($0, index($0, ": ") + 2) == name { inside = 1; next }
    inside && index($0, "\"" name "\" end time:") == 1 { inside = 0 }
    inside && /LeakSanitizer has encountered a fatal error/ { crash = 1 }
    inside && /Tracer caught signal/ { tracer = 1 }
    inside && /^\[  PASSED  \]/ { passed = 1 }
    inside && /^\[  FAILED  \]/ { failed = 1 }
    END { print (crash && tracer && passed && !failed) ? "checker" : "test" }
  ' "${log_dir}/LastTest.log")
  if [[ "${verdict}" != checker ]]; then
    echo "rerun-tool-crashes: ${name} failed as a test; no rerun" >&2
    exit 1
  fi
  echo "rerun-tool-crashes: ${name} passed, then the leak checker crashed at exit"
  checker_crashes=$((checker_crashes + 1))
done <"${failed}"

echo "=== ${preset}: rerunning the ${checker_crashes} test(s) whose leak checker crashed"
ctest --preset "${preset}" --rerun-failed
