#!/usr/bin/env bash
# Runs every fuzz target built in BUILD for SECONDS each, at most JOBS at a time (4 at most),
# from the seeds of seed.sh plus what earlier runs found (BUILD/fuzz/corpus/<target>).
# Each input has a budget, so that a small input that costs far more than its size is a
# finding too: FUZZ_TIMEOUT seconds (default 10), FUZZ_RSS_MB of memory (default 1024) and no
# single allocation over FUZZ_MALLOC_MB (default 512). The reading targets take inputs of up
# to FUZZ_MAX_LEN bytes (default 4 MiB), room for a file that claims much more than it holds.
# Crashes, leaks, slow and greedy inputs go to BUILD/fuzz/findings/<target>/; the script fails
# when any target found one. Each finding, once mended, is kept in fuzz/regressions/<target>/,
# which the tests replay. Usage: fuzz/run.sh BUILD SECONDS [JOBS] [TARGET...]
set -euo pipefail
build=${1:?usage: fuzz/run.sh BUILD SECONDS [JOBS] [TARGET...]}
seconds=${2:?usage: fuzz/run.sh BUILD SECONDS [JOBS] [TARGET...]}
jobs=${3:-4}
shift $(( $# < 3 ? $# : 3 ))
[ "$jobs" -gt 4 ] && jobs=4
here=$(cd "$(dirname "$0")" && pwd)
out=$build/fuzz

# The seed folder and dictionary of each target.
seeds_of() {
  case $1 in
    compound_file_fuzzer | capi_fuzzer) echo compound ;;
    sst_fuzzer) echo sst ;;
    annotations_fuzzer) echo annotations ;;
    xml_read_fuzzer) echo xml ;;
    numfmt_fuzzer) echo numfmt ;;
    formula_translate_fuzzer) echo formulas ;;
    *) echo workbook ;;
  esac
}
# Inputs of the reading targets may be as long as a small workbook; the others keep
# libFuzzer's own bound, which grows with the corpus.
max_len_of() {
  case $1 in
    read_*_fuzzer | xml_read_fuzzer | roundtrip_fuzzer | annotations_fuzzer | sst_fuzzer | compound_file_fuzzer)
      echo "-max_len=${FUZZ_MAX_LEN:-4194304}" ;;
  esac
}
dict_of() {
  case $1 in
    compound_file_fuzzer) echo "$here/compound.dict" ;;
    xml_read_fuzzer) echo "$here/xml.dict" ;;
    numfmt_fuzzer) echo "$here/numfmt.dict" ;;
    *) echo "$here/biff.dict" ;;
  esac
}

run_one() {
  local target=$1 corpus=$out/corpus/$1 findings=$out/findings/$1 seeds
  seeds=$out/seeds/$(seeds_of "$target")
  mkdir -p "$corpus" "$findings" "$seeds"
  local regressions=()
  [ -d "$here/regressions/$target" ] && regressions=("$here/regressions/$target")
  # shellcheck disable=SC2046
  if "$out/$target" -max_total_time="$seconds" -timeout="${FUZZ_TIMEOUT:-10}" \
      -rss_limit_mb="${FUZZ_RSS_MB:-1024}" -malloc_limit_mb="${FUZZ_MALLOC_MB:-512}" \
      $(max_len_of "$target") -dict="$(dict_of "$target")" -artifact_prefix="$findings/" \
      -print_final_stats=1 "$corpus" "$seeds" "${regressions[@]}" \
      >"$out/$target.log" 2>&1; then
    status=ok
  else
    status=FAILED
  fi
  local done execs
  done=$(grep -oE 'cov: [0-9]+ ft: [0-9]+' "$out/$target.log" | tail -1 || true)
  execs=$(grep -oE 'number_of_executed_units: [0-9]+' "$out/$target.log" | grep -oE '[0-9]+' || true)
  echo "$target: $status, ${execs:-?} executions in ${seconds}s, ${done:-no coverage reported}"
  [ "$status" = ok ] || { tail -40 "$out/$target.log"; return 1; }
}
export -f run_one seeds_of dict_of max_len_of
export out seconds here

if [ $# -eq 0 ]; then
  set -- $(cd "$out" && ls *_fuzzer)
fi
"$here/seed.sh" "$build"
printf '%s\n' "$@" | xargs -P "$jobs" -I{} bash -c 'run_one {}'
