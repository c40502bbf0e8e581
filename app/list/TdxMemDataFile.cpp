// The list file: TdxMemData::SaveToBinaryFile and LoadFromBinaryFile.
