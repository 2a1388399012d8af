/*
 * Turns a packed four-character code into a .wav file in the application's sounds folder and
 * starts the desktop's sound player on it without waiting. When a hook is set, the request goes to
 * the hook instead: the code-based entries check it before looking for a folder or player, while
 * PlaySoundFile checks it only once the file exists.
 */
#include "platform/desktop/ThemeSounds.h"

#include <QProcess>
#include <QStandardPaths>

#include "platform/gui/detail/QtBridge.h"
#include "platform/runtime/StandardFolders.h"

namespace ThemeSounds {

namespace {

// A function-local static exists on first use, whatever order other statics are set up in; an
// empty function means sounds really play.
std::function<void(const String&, const String&)>& Hook() {
  static std::function<void(const String&, const String&)> hook;
  return hook;
}

// Quiet when there is no sounds folder; 'btnp' looks for btnp.wav there, and PlaySoundFile drops a
// missing file.
void Play(const String& code) {
  Ref<FileRef> folder = SpecialFolder::FindApplicationItem("sounds");
  if (!folder) return;
  PlaySoundFile(folder->Child(code + ".wav"));
}

}  // namespace

void PlaySoundFile(const Ref<FileRef>& file) {
  if (!file || !file->Exists()) return;
  if (Hook()) return Hook()("play file", file->NativePath());
  // The player is looked up once per process: pw-play, then paplay, then aplay on the PATH; an
  // empty result keeps every later call quiet.
  static const QString player = [] {
    for (const char* name : {"pw-play", "paplay", "aplay"}) {
      QString p = QStandardPaths::findExecutable(name);
      if (!p.isEmpty()) return p;
    }
    return QString();
  }();
  if (player.isEmpty()) return;
  QStringList args;
  if (player.endsWith("aplay")) args << "-q";
  args << gui::ToQString(file->NativePath());
  // Without a sound device the player fails: quietly, with nothing on the program's output.
  QProcess process;
  process.setProgram(player);
  process.setArguments(args);
  process.setStandardOutputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  process.startDetached();
}

String CodeText(UInt32 kind) {
  String s(4, ' ');
  // Bytes come from the highest down: for 'btnp', i = 0 shifts by 24 and gives 'b', i = 3 shifts
  // by 0 and gives 'p'.
  for (int i = 0; i < 4; ++i) s[static_cast<size_t>(i)] = static_cast<char>((kind >> (24 - 8 * i)) & 0xFF);
  return s;
}

void PlayThemeSound(UInt32 kind) {
  if (Hook()) return Hook()("play", CodeText(kind));
  Play(CodeText(kind));
}

void BeginThemeDragSound(UInt32 kind) {
  if (Hook()) return Hook()("begin drag", CodeText(kind));
  Play(CodeText(kind));
}

// Without a hook, the end of a drag plays nothing.
void EndThemeDragSound() {
  if (Hook()) return Hook()("end drag", String());
}

void SetSoundHook(std::function<void(const String&, const String&)> hook) { Hook() = std::move(hook); }

}  // namespace ThemeSounds
