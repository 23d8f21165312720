# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the asset files into the executable: an assembly file pulls each one in with .incbin and
# lays out a table of (address, size) pairs in the order that AssetAt() gives.

# The asset files below assets/, in table order.
function(nadrasil_asset_files out_var)
  set(files main_art.jpg window_icon.ico speaker.dib)
  foreach(kind IN ITEMS "verse;jpg" "commentary;txt" "recitation;wav")
    list(GET kind 0 dir)
    list(GET kind 1 ext)
    foreach(n RANGE 0 21)
      string(LENGTH "${n}" len)
      if(len EQUAL 1)
        set(n "0${n}")
      endif()
      list(APPEND files "${dir}/${n}.${ext}")
    endforeach()
  endforeach()
  set(${out_var} ${files} PARENT_SCOPE)
endfunction()

# Writes the assembly file to `output`. Each file is aligned and followed by a zero byte so that
# nothing reads into its neighbour by accident.
function(nadrasil_write_asset_assembly asset_dir output)
  nadrasil_asset_files(files)
  set(body ".section .rodata.nadrasil_assets,\"a\"\n")
  set(table ".section .data.rel.ro.nadrasil_assets,\"aw\"\n.balign 8\n.globl nadrasil_embedded_assets\nnadrasil_embedded_assets:\n")
  set(i 0)
  foreach(file IN LISTS files)
    string(APPEND body ".balign 16\nnadrasil_asset_${i}:\n.incbin \"${asset_dir}/${file}\"\nnadrasil_asset_${i}_end:\n.byte 0\n")
    string(APPEND table ".quad nadrasil_asset_${i}\n.quad nadrasil_asset_${i}_end - nadrasil_asset_${i}\n")
    math(EXPR i "${i} + 1")
  endforeach()
  file(CONFIGURE OUTPUT "${output}" CONTENT "${body}${table}.section .note.GNU-stack,\"\",@progbits\n" @ONLY)
endfunction()

# Writes an assembly file that builds one file in as `symbol` (its bytes) and `symbol`_size (its
# length as a 64-bit number), for a tool that needs an asset apart from the reader's table.
function(nadrasil_write_file_assembly file symbol output)
  file(CONFIGURE OUTPUT "${output}" CONTENT
".section .rodata.${symbol},\"a\"
.balign 16
.globl ${symbol}
${symbol}:
.incbin \"${file}\"
${symbol}_end:
.balign 8
.globl ${symbol}_size
${symbol}_size:
.quad ${symbol}_end - ${symbol}
.section .note.GNU-stack,\"\",@progbits
" @ONLY)
endfunction()
