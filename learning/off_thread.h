// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QPromise>
#include <QThreadPool>
#include <memory>
#include <type_traits>
#include <utility>

namespace nadrasil {

// Works `work` out on Qt's thread pool, so that the interface never waits for it, and hands the
// result to `done` on `owner`'s thread; nothing is handed on once `owner` is gone.
template <typename Work, typename Done>
void RunOffThread(QObject& owner, Work work, Done done) {
  using Result = std::invoke_result_t<Work&>;
  auto* watcher = new QFutureWatcher<Result>(&owner);
  QObject::connect(watcher, &QFutureWatcherBase::finished, &owner,
                   [watcher, done = std::move(done)]() mutable {
                     watcher->deleteLater();
                     done(watcher->result());
                   });
  auto promise = std::make_shared<QPromise<Result>>();
  watcher->setFuture(promise->future());
  QThreadPool::globalInstance()->start([promise, work = std::move(work)]() mutable {
    promise->start();
    promise->addResult(work());
    promise->finish();
  });
}

}  // namespace nadrasil
