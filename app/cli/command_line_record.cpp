/*
 * Records a camera stream into a file from a Qt event loop. Run checks the output place, creates
 * the RecordFile, routes the CameraSession's events to Take, Away and Stopped, and starts a 50 ms
 * timer whose Watch checks for interrupts, the away limit, the first-frame timeout and --duration,
 * and draws a status line. Every way out goes through End, which acts once, stops the timer and
 * makes QCoreApplication::exec return the status; callbacks check ended_ so that nothing is
 * written or reported after that. Say prints a message and returns the status it was given, so
 * End(Say(...)) ends with that status.
 */
#include "app/cli/command_line_record.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QUrl>
#include <cstring>

#include "app/cli/interrupt.h"
#include "app/cli/output_place.h"
#include "app/cli/printable.h"
#include "camera/camera_session.h"
#include "platform/file_name.h"
#include "platform/record_file.h"

namespace velmora {
namespace {

class Recording {
 public:
  // terminal_ decides whether a status line is drawn; shown_ is the name messages give the camera.
  Recording(const Invocation& invocation, std::FILE* err)
      : invocation_(invocation),
        err_(err),
        terminal_(::isatty(::fileno(err)) == 1),
        address_(QUrl(invocation.camera)),
        shown_(ShownAddress(address_)) {}

  int Run() {
    const std::string out = FileNameBytes(invocation_.output);
    // The place is checked before the file is created, so a bad path ends with 1 and leaves
    // nothing behind.
    if (const std::optional<PlaceProblem> problem =
            OutputPlaceProblem(out, invocation_.overwrite)) {
      return Say(FileNameFromBytes(problem->path), QString::fromStdString(problem->message), 1);
    }
    file_ = RecordFile::Create(out, invocation_.overwrite);
    if (!file_) return Say(invocation_.output, QString::fromUtf8(std::strerror(errno)), 1);

    CameraEvents events;
    events.frame = [this](const QByteArray& frame) { Take(frame); };
    // Only the first skipped frame is reported, with status 0 so the recording goes on. For
    // example, a limit of 33554432 bytes shifted right by 20 is shown as 32.
    events.skipped = [this] {
      if (skip_said_) return;
      skip_said_ = true;
      Say(shown_,
          QString("skipped a frame larger than %1 MiB, or one that never ended; any more are "
                  "skipped without a word")
              .arg(FrameFinder::kLargestFrame >> 20),
          0);
    };
    events.away = [this](const QString& reason, int) { Away(reason); };
    events.stopped = [this](CameraEnd end, const QString& reason) { Stopped(end, reason); };
    // Signals are looked at between events; a wait is never longer.
    QObject::connect(&watch_, &QTimer::timeout, [this] { Watch(); });
    watch_.start(50);
    clock_.start();
    // The password is read from the environment, never from the command line.
    camera_ = std::make_unique<CameraSession>(
        address_,
        CameraLogin{invocation_.user, qEnvironmentVariable("VELMORASCOPE_PASSWORD"),
                    invocation_.trusted_certificate},
        std::move(events));
    // Returns only once End has called QCoreApplication::exit; the camera is released here, before
    // the file.
    const int status = QCoreApplication::exec();
    camera_.reset();
    return status;
  }

 private:
  // A frame means the camera is back, so the away clock stops. A failed append ends with 1 and
  // says how many frames were kept. With --frames 100, the append that brings Records() to 100
  // finishes with 0.
  void Take(const QByteArray& frame) {
    if (ended_) return;
    away_.invalidate();
    if (!file_->Append({reinterpret_cast<const std::uint8_t*>(frame.constData()),
                        static_cast<std::size_t>(frame.size())})) {
      End(Say(invocation_.output,
              QString("%1 (%2 frames kept)")
                  .arg(QString::fromUtf8(std::strerror(file_->Error())))
                  .arg(file_->Records()),
              1));
      return;
    }
    if (invocation_.frame_limit && file_->Records() >= *invocation_.frame_limit) Finish(0);
  }

  // A camera that will not take us is the end.
  void Stopped(CameraEnd end, const QString& reason) {
    if (end == CameraEnd::kUntrusted) {
      End(Say(shown_,
              "the camera's certificate is not trusted (SHA-256 " + reason + "); --trust-cert " +
                  reason + " trusts it" + Kept(),
              1));
      return;
    }
    End(Say(shown_, reason + Kept(), 1));
  }

  // One that went away is connected again until it has been away too long.
  void Away(const QString& reason) {
    if (ended_) return;
    if (!away_.isValid()) away_.start();
    away_reason_ = reason;
    AwayTooLong();
  }

  // reconnect_for is in seconds and is compared in ms: 60 becomes 60000, and the run ends only
  // once that is strictly exceeded. Watch calls this too, so a camera that sends no further event
  // still times out.
  void AwayTooLong() {
    if (away_.isValid() &&
        away_.elapsed() > static_cast<qint64>(invocation_.reconnect_for * 1000)) {
      End(Say(
          shown_,
          QString("away for more than %1 s (%2)").arg(invocation_.reconnect_for).arg(away_reason_) +
              Kept(),
          1));
    }
  }

  // The order decides the status: an interrupt (130) comes before the away limit, the no-frame
  // timeout (1) and --duration (0). ended_ is checked again because AwayTooLong may have ended the
  // run.
  void Watch() {
    if (ended_) return;
    if (Interrupted()) {
      Finish(130);
      return;
    }
    AwayTooLong();
    if (ended_) return;
    const double seconds = static_cast<double>(clock_.elapsed()) / 1000;
    // The timeout counts from the start of the run and applies only while no frame is kept. With a
    // timeout of 10 and no frame at 10.05 s, the run ends with 1.
    if (file_->Records() == 0 && seconds > invocation_.timeout) {
      End(Say(shown_, QString("no frame within %1 s").arg(invocation_.timeout), 1));
      return;
    }
    if (invocation_.duration && seconds >= *invocation_.duration) {
      Finish(0);
      return;
    }
    // The status line is redrawn at most once a second; its rate is averaged over the whole run,
    // e.g. 250 frames in 10 s gives 25.0.
    if (terminal_ && clock_.elapsed() - drawn_at_ >= 1000) {
      drawn_at_ = clock_.elapsed();
      std::fprintf(err_, "\r%lld frames, %.1f frames/s, %.1f MiB\x1b[K",
                   static_cast<long long>(file_->Records()),
                   seconds > 0 ? static_cast<double>(file_->Records()) / seconds : 0.0,
                   static_cast<double>(file_->Bytes()) / (1 << 20));
    }
  }

  // An empty string when no frame was kept, so error messages mention the file only when it holds
  // something.
  QString Kept() const {
    return file_->Records() > 0 ? QString("; %1 frames kept in %2")
                                      .arg(file_->Records())
                                      .arg(Printable(invocation_.output))
                                : QString();
  }

  // Ending with nothing recorded is an error: 1, or 130 when interrupted. Otherwise a summary line
  // is printed and the status stands.
  void Finish(int status) {
    if (file_->Records() == 0) {
      End(Say(shown_, status == 130 ? "interrupted; nothing recorded" : "nothing recorded",
              status == 130 ? 130 : 1));
      return;
    }
    ClearLine();
    std::fprintf(err_, "velmorascope: %s: %lld frames recorded from %s%s\n",
                 qPrintable(Printable(invocation_.output)),
                 static_cast<long long>(file_->Records()), qPrintable(Printable(shown_)),
                 status == 130 ? ", interrupted" : "");
    End(status);
  }

  int Say(const QString& name, const QString& message, int status) {
    ClearLine();
    std::fprintf(err_, "velmorascope: %s: %s\n", qPrintable(Printable(name)),
                 qPrintable(Printable(message)));
    return status;
  }

  // drawn_at_ stays -1 until a status line has been drawn, so nothing is erased before then.
  void ClearLine() {
    if (terminal_ && drawn_at_ >= 0) std::fputs("\r\x1b[K", err_);
  }

  // Only the first call counts, so the first status is the exit status; later events may still
  // arrive before exec returns.
  void End(int status) {
    if (ended_) return;
    ended_ = true;
    watch_.stop();
    QCoreApplication::exit(status);
  }

  const Invocation& invocation_;
  std::FILE* err_;
  bool terminal_;
  QUrl address_;
  QString shown_;
  std::unique_ptr<CameraSession> camera_;
  std::unique_ptr<RecordFile> file_;
  QTimer watch_;
  QElapsedTimer clock_;
  QElapsedTimer away_;  // since the camera went away, while it is
  QString away_reason_;
  // -1 means no status line has been drawn yet.
  qint64 drawn_at_ = -1;
  bool skip_said_ = false;
  bool ended_ = false;
};

}  // namespace

// Signals are caught before the camera starts, so Ctrl-C is noted by Watch and ends with what was
// kept, instead of killing the process.
int RunCommandLineRecord(const Invocation& invocation, std::FILE* err) {
  CatchInterrupts();
  return Recording(invocation, err).Run();
}

}  // namespace velmora
