// Text work of the script editor that needs no window: error locations in a
// script's output, the plain rendering of output, the size guard, and the
// object-id annotations placed after ids in a script's text.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace hvt::script {

// Rewrites the file paths of PHP error messages ("... in <b>PATH</b> on line
// <b>N</b>", and an uncaught error's "in PATH:N", its stack frames and its
// "thrown in <b>PATH</b>") that lie inside the server's kernel folder:
// locate(relative path below the scripts folder) returns the text that
// replaces the path (the script's location in brackets), or raises to leave
// the message as it is; each file is asked for once. The folder is taken
// literally, whatever characters it holds.
QString RewriteErrorLocations(const QString& output, const QString& kernelDir,
                              const std::function<QString(const QString& relativePath)>& locate);

// The output's lines, split at CR LF, LF or CR as the text uses them; with
// filterHtml every tag is removed.
QStringList PlainOutputLines(const QString& output, bool filterHtml);

// Output beyond this size is offered for truncation.
constexpr qsizetype kOutputLimit = 65536;
// The first 64512 characters, a marker, and the last 513.
QString TruncateOutput(const QString& output);

enum class TAnnotate
{
    None = 0,
    OnlyUsed = 1,
    All = 2
};
// Appends " /*[location]*/" after every five-digit number 10000..59999 that
// the filter accepts. location(id) raises when it cannot be computed; the
// error's text stands in then.
QString AnnotateObjectIDs(const QString& text, TAnnotate mode, const std::function<bool(int id)>& exists,
                          const std::function<QString(int id)>& location);
QString AnnotationFor(int id, const std::function<QString(int id)>& location);
// Removes every annotation (with its leading blank).
QString StripAnnotations(const QString& text);

// The object id that "Search References" means: the first run of five digits
// within the ten characters that start five before the caret's column (from
// the line start near it); -1 when there is none.
int ObjectIDNearColumn(const QString& line, int column);

// The second line of a timed event in the script's events list: "Next: "
// with "Today", "Tomorrow" or the date, and the time; "Next: Never" without
// a next run (nextRun 0).
QString NextRunText(qint64 nextRun, const QDateTime& now);

} // namespace hvt::script
