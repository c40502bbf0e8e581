// The binary layout of the list file: the list table to bytes and back, on memory and devices.
// Opening, creating and replacing the file itself is TdxMemData's part (in TdxMemData.cpp).
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class QIODevice;
class TdxMemData;

namespace ListFileFormat {

// The format version every written file carries.
constexpr double WrittenVersion = 1.91;

// What a file written in place begins with until its new content is complete, in place of the
// signature. No list file of any version begins so: read as one without signature, it would
// declare a negative number of fields or more than 16 million.
constexpr char UnfinishedMark[] = "\xFF\xFF\xFF";

// How reading a file ended.
enum class ReadEnd {
    Whole, // every record (an empty file is a whole list of no rows)
    Unfinished, // the file carries UnfinishedMark: a save in place did not end
    Cut, // the file ends inside the header or a record
    Damaged, // a value that cannot be read (a negative length or size)
};

// The message for a list that was not read whole, with the rows that were read.
QString unfinishedText(int recoveredRows);

// The whole file content for the table's rows in table order. The table must be active.
// FileName's descriptor declares the length of the longest FileName, and 1024 where none is
// longer, which every earlier list file declared.
QByteArray encode(const TdxMemData &table);

// Replaces the table's content with the rows in bytes; the table is active afterwards, its
// first row current. Throws AppError("The data is incorrect") for a field name longer than
// 255 bytes, leaving the table active and empty. Damaged or cut data ends the rows early, and
// the result says so. A file that carries UnfinishedMark is read as one with the signature.
// A FileName is kept whole, whatever size its descriptor declares; one longer than any path
// (AnsiText::MaxStoredBytes) leaves its row without a FileName.
ReadEnd decode(QByteArrayView bytes, TdxMemData &table);

// Writes the table's file content to the device piece by piece (never the whole file in
// memory); throws AppError("Stream write error") as write() does.
void writeTable(QIODevice &device, const TdxMemData &table);

// Writes content in one piece; throws AppError("Stream write error") when the device takes
// less than all of it.
void write(QIODevice &device, QByteArrayView content);

// As decode(), reading the device to its end in pieces of about pieceSize bytes (more where
// one record takes more), so that memory holds the rows and one piece, not the whole file.
// Throws AppError("Stream read error") when a read fails, the table then as it was before.
constexpr qsizetype ReadPiece = 1 << 20;
ReadEnd read(QIODevice &device, TdxMemData &table, qsizetype pieceSize = ReadPiece);

} // namespace ListFileFormat
