// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/book_place.h"

#include "content/chapter_catalogue.h"

namespace nadrasil {

// No bounds check is needed here: At only makes places whose chapter is 0 to 21.
const ChapterEntry& BookPlace::Entry() const {
  return Catalogue()[static_cast<std::size_t>(chapter_)];
}

}  // namespace nadrasil
