#pragma once
// The offer of the folder "clientplugins" to clients: every file below it, with its hash,
// served by the directory-delta transfer on request; the packet loop never sees those packets.

class ClientFileUpload {
public:
    // Attaches the transfer plug-ins of the built network object, offers the folder as it is
    // now and prints how many files it holds.
    ClientFileUpload();
};

// Made by main after the named-call slots; never freed.
extern ClientFileUpload* clientFileUpload;
