/*
 * Turns file-transfer callbacks into console lines through one shared object that keeps no state
 * between calls.
 */
#include "test_cb.h"

#include <string>

#include "console_lines.h"

TestCB testCallback;

namespace {

// "<index>/<files> <name> <file length>b / <set length>b", the tail both file lines share.
std::string FileSummary(const net::FileListTransferCBInterface::OnFileStruct& file) {
    // The index counts from zero, so index 0 in a set of 3 prints as "1/3".
    return std::to_string(file.fileIndex + 1) + "/" + std::to_string(file.numberOfFilesInThisSet) + " " +
           file.fileName + " " + std::to_string(file.byteLengthOfThisFile) + "b / " +
           std::to_string(file.byteLengthOfThisSet) + "b";
}

}  // namespace

bool TestCB::OnFile(OnFileStruct* onFileStruct) {
    PrintLine(std::to_string(onFileStruct->setID) + ". (100%) " + FileSummary(*onFileStruct));
    return true;
}

void TestCB::OnFileProgress(FileProgressStruct* progress) {
    const OnFileStruct& file = *progress->onFileStruct;
    // An empty total gives 0 and avoids a division by zero. The cast drops the fraction: 1 part of
    // 3 prints 33.
    const int percent = progress->partTotal == 0 ? 0 : static_cast<int>(progress->partCount * 100.0 / progress->partTotal);
    PrintLine(std::to_string(file.setID) + " (" + std::to_string(percent) + "%) " + FileSummary(file));
}

bool TestCB::OnDownloadComplete(DownloadCompleteStruct*) {
    PrintLine("Download complete.");
    return false;
}
