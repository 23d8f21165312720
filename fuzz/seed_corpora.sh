#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Seeds each fuzz target's corpus from the shipped assets (small ones: a fuzzer mutates a small
# input faster). Fuzzing then adds what it finds; run this once for a new target.
#   fuzz/seed_corpora.sh build/dev/tools/nadrasil_assets/nadrasil-assets
set -euo pipefail
cd "$(dirname "$0")/.."
tool=$1
corpus=fuzz/corpus
seed() {  # seed TARGET FILE...
  mkdir -p "$corpus/$1"
  local target=$1
  shift
  for file in "$@"; do cp "$file" "$corpus/$target/seed-$(basename "$(dirname "$file")")-$(basename "$file")"; done
}
seed clip_fuzz assets/recitation/17.wav assets/recitation/09.wav
seed clip_blocks_fuzz assets/recitation/17.wav assets/recitation/09.wav
seed ico_fuzz assets/window_icon.ico
seed dib_fuzz assets/speaker.dib
seed jpeg_fuzz assets/verse/17.jpg assets/verse/08.jpg
seed windows1256_fuzz assets/commentary/19.txt assets/commentary/00.txt

# A tenth of a second of the shortest recitation as 8000 Hz mono PCM, from its middle.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$tool" decode assets/recitation/17.wav "$scratch/pcm.wav"
python3 - "$scratch/pcm.wav" "$corpus/pcm_wav_fuzz" <<'PY'
import struct, sys, os
data = open(sys.argv[1], 'rb').read()[44:]
part = data[2 * 16000:2 * 16800]
os.makedirs(sys.argv[2], exist_ok=True)
header = b'RIFF' + struct.pack('<I', 36 + len(part)) + b'WAVEfmt ' + struct.pack(
    '<IHHIIHH', 16, 1, 1, 8000, 16000, 2, 16) + b'data' + struct.pack('<I', len(part))
open(os.path.join(sys.argv[2], 'seed-recitation-17-tenth-second.wav'), 'wb').write(header + part)
PY

# The checker takes the asset's index first: one file of each kind.
python3 - "$corpus/asset_check_fuzz" <<'PY'
import os, sys
# Index order of the asset table: main art, icon, speaker, then 22 each of verses, texts, clips,
# then the verse table.
picks = {0: 'assets/main_art.jpg', 1: 'assets/window_icon.ico', 2: 'assets/speaker.dib',
         3 + 17: 'assets/verse/17.jpg', 25 + 19: 'assets/commentary/19.txt',
         47 + 17: 'assets/recitation/17.wav', 69: 'assets/verses.tsv'}
os.makedirs(sys.argv[1], exist_ok=True)
for index, path in picks.items():
    name = 'seed-%02d-%s' % (index, path.replace('assets/', '').replace('/', '-'))
    open(os.path.join(sys.argv[1], name), 'wb').write(bytes([index]) + open(path, 'rb').read())
PY
