# shellcheck shell=bash
# A test's table of one tool's commands, run in one process (`TOOL --batch`,
# see ToolSupport.h): a process start under the sanitizers costs more than
# most commands. The cases are queued, then batch_check runs them all and
# prints a line on stderr for every case that is not as expected, adding
# them to $failures.
#   batch_init TOOL FOLDER            FOLDER: scratch, removed by the caller
#   expect WANTED ARGS...             stdout is WANTED (trailing newlines cut,
#                                     as "$(...)" does), status 0
#   expect_near WANTED TOLERANCE ARGS...  stdout a number within TOLERANCE, status 0
#   expect_status STATUS ARGS...      the status only
#   expect_refused MESSAGE ARGS...    status 1, MESSAGE (a fixed string) on stderr
#   batch_add ARGS...                 queued only; its number in $batch_last,
#                                     for batch_out / batch_err / batch_status N
#                                     after batch_check
#   batch_check

batch_init() {
  batch_tool=$1
  batch_dir=$2/batch
  mkdir -p "$batch_dir"
  : > "$batch_dir/in"
  batch_last=0
  batch_kinds=() batch_wanted=() batch_tolerance=() batch_names=()
  failures=${failures:-0}
}

batch_add() {
  printf '%s\0' "$#" "$@" >> "$batch_dir/in"
  batch_last=$((batch_last + 1))
  batch_kinds[batch_last]=none
  batch_names[batch_last]="$*"
}

expect() {
  local wanted=$1
  shift
  batch_add "$@"
  batch_kinds[batch_last]=out
  batch_wanted[batch_last]=$wanted
}

expect_near() {
  local wanted=$1 tolerance=$2
  shift 2
  batch_add "$@"
  batch_kinds[batch_last]=near
  batch_wanted[batch_last]=$wanted
  batch_tolerance[batch_last]=$tolerance
}

expect_status() {
  local status=$1
  shift
  batch_add "$@"
  batch_kinds[batch_last]=status
  batch_wanted[batch_last]=$status
}

expect_refused() {
  local message=$1
  shift
  batch_add "$@"
  batch_kinds[batch_last]=refused
  batch_wanted[batch_last]=$message
}

batch_out() { cat "$batch_dir/$1.out"; }
batch_err() { cat "$batch_dir/$1.err"; }
batch_status() { cat "$batch_dir/$1.status"; }

batch_fail() {
  echo "$(basename "$batch_tool") $*" >&2
  failures=$((failures + 1))
}

batch_check() {
  local status=0 n actual code
  "$batch_tool" --batch "$batch_dir" < "$batch_dir/in" || status=$?
  for ((n = 1; n <= batch_last; n++)); do
    if [ ! -f "$batch_dir/$n.status" ]; then
      batch_fail "${batch_names[n]}: never ran (the batch ended with status $status)"
      [ -s "$batch_dir/$((n - 1)).err" ] && tail -n 20 "$batch_dir/$((n - 1)).err" >&2
      break
    fi
    code=$(< "$batch_dir/$n.status")
    actual=$(< "$batch_dir/$n.out")
    case ${batch_kinds[n]} in
      out)
        if [ "$code" != 0 ] || [ "$actual" != "${batch_wanted[n]}" ]; then
          batch_fail "${batch_names[n]}: status $code, expected:"$'\n'"${batch_wanted[n]}"$'\n'"got:"$'\n'"$actual"
          [ "$code" = 0 ] || tail -n 5 "$batch_dir/$n.err" >&2
        fi ;;
      near)
        if [ "$code" != 0 ] || ! awk -v a="$actual" -v e="${batch_wanted[n]}" -v t="${batch_tolerance[n]}" \
            'BEGIN { d = a - e; if (d < 0) d = -d; exit !(d <= t) }'; then
          batch_fail "${batch_names[n]}: status $code, expected ${batch_wanted[n]} within ${batch_tolerance[n]}, got '$actual'"
        fi ;;
      refused)
        if [ "$code" != 1 ] || ! grep -qF -- "${batch_wanted[n]}" "$batch_dir/$n.err"; then
          batch_fail "${batch_names[n]}: status $code, expected 1 and '${batch_wanted[n]}' on stderr, got '$(< "$batch_dir/$n.err")'"
        fi ;;
      status)
        [ "$code" = "${batch_wanted[n]}" ] ||
          batch_fail "${batch_names[n]}: expected status ${batch_wanted[n]}, got $code" ;;
    esac
  done
  if [ "$status" != 0 ]; then
    batch_fail "--batch ended with status $status"
    cat "$batch_dir/end.err" >&2 2> /dev/null
  fi
  return 0
}
