// The binary layout of the list file: the list table to bytes and back, on memory and devices.
// Opening, creating and replacing the file itself is TdxMemData's part (in TdxMemData.cpp).
#pragma once

#include <QByteArray>
#include <QByteArrayView>

class QIODevice;
class TdxMemData;

namespace ListFileFormat {

// The format version every written file carries.
constexpr double WrittenVersion = 1.91;

// The whole file content for the table's rows in table order. The table must be active.
// FileName's descriptor declares the length of the longest FileName, and 1024 where none is
// longer, which every earlier list file declared.
QByteArray encode(const TdxMemData &table);

// Replaces the table's content with the rows in bytes; the table is active afterwards, its
// first row current. Throws AppError("The data is incorrect") for a field name longer than
// 255 bytes, leaving the table active and empty. Damaged or cut data ends the rows early.
// A FileName is kept whole, whatever size its descriptor declares; one longer than any path
// (AnsiText::MaxStoredBytes) leaves its row without a FileName.
void decode(QByteArrayView bytes, TdxMemData &table);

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
void read(QIODevice &device, TdxMemData &table, qsizetype pieceSize = ReadPiece);

} // namespace ListFileFormat
