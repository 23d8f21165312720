#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a libFuzzer program for a while on its corpus, without touching the corpus in the tree:
# new inputs and any crashing input go to WORK, which is emptied first.
#   fuzz_briefly.sh FUZZER SECONDS WORK CORPUS
set -euo pipefail
fuzzer=$1 seconds=$2 work=$3 corpus=$4
rm -rf "$work"
mkdir -p "$work/new"
# One input may take at most 10 s and 2 GB: a slow or greedy input is a finding like a crash.
exec "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$work/" "$work/new" "$corpus"
