#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The kinds of file a user keeps a setup in, the endings their names get, and how a file is
// told by what it holds, whatever its name, as the desktop's file types tell them
// (packaging/mime/keltra-editor.xml). A backup file is a setup file: the same format.
class FileType
{
public:
    enum Kind
    {
        Unknown,
        Setup,
        Bank,
        MidiDevice,
    };

    // How much of a file recognition reads: more than the desktop looks at, and little
    // enough that a huge file given by mistake costs nothing.
    static const qint64 recognisedBytes;

    // The ending without its dot ("keltra", "keltrabank", "keltradevice"); empty for Unknown.
    static QString suffix(Kind kind);
    // The kind that the name's ending stands for; an old ".json" name could be any of them.
    static Kind ofName(const QString &path);
    // The kind the bytes at the start of a file say: the format they name, or, for a file as
    // the editor writes it (members sorted, the format last), the record it starts with.
    static Kind ofContent(const QByteArray &start);
    // The file's kind by its content, else by its name, and an old ".json" file that says
    // nothing is taken for a setup file, whose check then says what is wrong with it. Nothing
    // when the file cannot be read, with the line that says why in `error`.
    static std::optional<Kind> ofFile(const QString &path, QString &error);
};
