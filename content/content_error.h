// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>

namespace nadrasil {

// A built-in asset could not be decoded, or an operation was given an asset or chapter that
// does not exist. The message names the asset and what is wrong with it.
class ContentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace nadrasil
