// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>
#include <optional>
#include <vector>

#include "learning/practice_plan.h"

class QComboBox;
class QDoubleSpinBox;
class QPushButton;
class QSpinBox;

namespace nadrasil {

// The practice window ("تدريب"): which verses to practise, how many times each alone and the
// passage whole, the learner's turn after each verse, the gap between hearings and the speed.
// Right to left, every field named for a screen reader and reached with Tab in that order, then
// the start and cancel buttons. Enter starts, Esc cancels; starting needs a count above zero.
class PracticeDialog : public QDialog {
  Q_OBJECT

 public:
  // `verseNames` are the chapter's verse lines in order, each as a screen reader says it; the
  // window numbers them. `initial` fills the fields, held to what they offer.
  PracticeDialog(const std::vector<QString>& verseNames, const PracticeChoice& initial,
                 QWidget* parent);
  ~PracticeDialog() override;

  // Shows the window modally over `parent`; the choice made, or nothing when cancelled.
  static std::optional<PracticeChoice> Ask(const std::vector<QString>& verseNames,
                                           const PracticeChoice& initial, QWidget* parent);

  // What the fields hold now.
  PracticeChoice Choice() const;

  // The fields and buttons, for tests.
  QComboBox* FirstVerseField() const { return firstVerse_; }
  QComboBox* LastVerseField() const { return lastVerse_; }
  QSpinBox* TimesEachField() const { return timesEach_; }
  QSpinBox* TimesTogetherField() const { return timesTogether_; }
  QComboBox* TurnField() const { return turn_; }
  QDoubleSpinBox* GapField() const { return gap_; }
  QComboBox* SpeedField() const { return speed_; }
  QPushButton* StartButton() const { return start_; }
  QPushButton* CancelButton() const { return cancel_; }

 private:
  void Fill(const PracticeChoice& initial);
  void KeepLastFromFirst();
  void KeepFirstFromLast();
  void EnableStart();

  QComboBox* firstVerse_;
  QComboBox* lastVerse_;
  QSpinBox* timesEach_;
  QSpinBox* timesTogether_;
  QComboBox* turn_;
  QDoubleSpinBox* gap_;
  QComboBox* speed_;
  QPushButton* start_;
  QPushButton* cancel_;
};

}  // namespace nadrasil
