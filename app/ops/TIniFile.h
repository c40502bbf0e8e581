// The settings file Tamberlink.ini: a profile file read one key at a time, its writes put in
// the file together by UpdateFile.
//
// QSettings cannot keep these rules: it rewrites the whole file in its own order, quoting and
// line ends, and would not leave untouched lines as they were. So the file is read whole at every
// read, and UpdateFile reads it once and writes it back with only the written lines changed, in
// one replace however many keys were written. The rules themselves work on the file's bytes
// (valueIn, withValue); ReadString and UpdateFile only read and write the file around them.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QtGlobal>

class TIniFile
{
public:
    // No file access yet; the file need not exist, the first write creates it.
    explicit TIniFile(QString fileName);
    // Puts what this object wrote and did not flush in the file; a failure is not reported here
    // (a destructor cannot), so a writer that must know calls UpdateFile.
    ~TIniFile();
    TIniFile(const TIniFile &) = delete;
    TIniFile &operator=(const TIniFile &) = delete;

    const QString &FileName() const { return m_fileName; }

    // Sections and keys compare without regard to case. A missing file, section or key gives
    // the default; a key with an empty value gives the empty text. At most MaxTextLength
    // characters of a value are read. A read sees this object's writes not yet put in the file
    // as if they were there.
    QString ReadString(const QString &section, const QString &key,
                       const QString &defaultValue) const;
    // Decimal with an optional sign, or hexadecimal after "0x" (any case) or "$"; anything
    // else (the empty text, trailing letters, a number beyond 32 bits) gives the default.
    qint32 ReadInteger(const QString &section, const QString &key, qint32 defaultValue) const;

    // Replaces the key's value where it stands, or adds the key at the end of its section, or
    // the section at the end of the file; every other line stays byte for byte. A value is
    // written up to its first line break. The write waits in this object until UpdateFile; the
    // file is not touched here.
    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteInteger(const QString &section, const QString &key, qint32 value);

    // Puts this object's waiting writes in the file: reads it once, applies the writes in their
    // order (withValue) and replaces it once. Nothing waiting: the file is not touched. Throws
    // AppError("Unable to write to " + path) when the file cannot be written, also when it is
    // read-only (its owner may not write it); the file then stays as it was and the writes are
    // dropped.
    void UpdateFile();

    static constexpr int MaxTextLength = 2047;

    // The rules of ReadString and WriteString on a file's content, without the file. Lines end
    // at CR LF, CR or LF. A line "[name]" (blanks around the brackets and the name aside) starts
    // a section; in it a line "key=value" whose first character other than a blank is not ";"
    // holds a key, up to its first "=", blanks around it aside. The first section of a name
    // counts, and in it the first key of a name.
    //
    // valueIn: what ReadString gives for the content, the default where the key is missing.
    static QString valueIn(QByteArrayView content, const QString &section, const QString &key,
                           const QString &defaultValue);
    // withValue: the content as WriteString leaves it, with the value up to its first line
    // break: the bytes after the key's "=" up to the line's end replaced by the value; or
    // "key=value" CR LF after the section's last key line (the section's own line while it has
    // none); or "[section]" CR LF "key=value" CR LF at the end. A line the new ones follow that
    // ends the content without a line break gets CR LF. Every other byte stays as it was. Work and
    // memory are linear in the content's size: one pass over it and the result, with no copy of its
    // lines.
    static QByteArray withValue(QByteArrayView content, const QString &section, const QString &key,
                                const QString &value);

    // The integer rule of ReadInteger on a text; false when it is not a number.
    static bool parseInteger(QStringView text, qint32 *value);

    struct PendingWrite
    {
        QString section;
        QString key;
        QString value;
    };

private:
    QString m_fileName;
    QList<PendingWrite> m_pending; // in the order written, until UpdateFile
};
