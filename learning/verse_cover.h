// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <cstddef>

#include "learning/hidden_verses.h"

namespace nadrasil {

// What the learner hides of a chapter to test their memory of it: its verses, or halves of them,
// and the commentary, which quotes them. Every change is reported once, with what brought it
// about, for the views to show and to say; a step that changes nothing reports nothing. Nothing
// of it outlives the chapter's window.
class VerseCover : public QObject {
  Q_OBJECT

 public:
  enum class Change {
    Hidden,              // `verse` and every verse after it
    FirstHalfRevealed,   // of `verse`
    SecondHalfRevealed,  // of `verse`, the first shown already
    VerseRevealed,       // the whole of `verse`, as asked for
    VerseHeard,          // the whole of `verse`, its recital heard while testing
    FirstHalfRecited,    // of `verse`, the learner heard reciting it from memory
    VerseRecited,        // the whole of `verse`, the learner heard reciting it from memory
    AllRevealed,
  };
  Q_ENUM(Change)

  VerseCover(std::size_t verses, QObject* parent);

  const HiddenVerses& Verses() const { return verses_; }
  bool CommentaryHidden() const { return commentaryHidden_; }

  void HideFrom(std::size_t first);
  void RevealNextHalf();
  void RevealNextVerse();
  void Reveal(std::size_t verse);
  void RevealHeard(std::size_t verse);
  void RevealRecitedHalf(std::size_t verse);
  void RevealRecited(std::size_t verse);
  void RevealAll();
  void SetCommentaryHidden(bool hidden);

 signals:
  void versesChanged(nadrasil::VerseCover::Change change, std::size_t verse);
  void commentaryHiddenChanged(bool hidden);

 private:
  void RevealWhole(std::size_t verse, Change change);

  HiddenVerses verses_;
  bool commentaryHidden_ = false;
};

}  // namespace nadrasil
