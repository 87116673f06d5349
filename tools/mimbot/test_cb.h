#pragma once
// Prints the progress of the client-file download.

#include "net/file_transfer.h"

class TestCB : public net::FileListTransferCBInterface {
public:
    // Always true: the file is kept.
    bool OnFile(OnFileStruct* onFileStruct) override;
    void OnFileProgress(FileProgressStruct* progress) override;
    // Always false.
    bool OnDownloadComplete(DownloadCompleteStruct* completion) override;
};

extern TestCB testCallback;
