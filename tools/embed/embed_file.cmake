# SPDX-License-Identifier: GPL-3.0-or-later
# Builds FILE into TARGET as `std::span<const std::uint8_t> NAMESPACE::NAME()`.
function(nadrasil_embed_file target file namespace name)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${name}_embedded.cpp)
  add_custom_command(
    OUTPUT ${source}
    COMMAND nadrasil-embed file ${file} ${source} ${namespace} ${name}
    DEPENDS nadrasil-embed ${file}
    COMMENT "Building ${file} into ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${source})
endfunction()
