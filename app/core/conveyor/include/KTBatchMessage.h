#pragma once

// The numbered messages between the editor and the batch program and the
// error codes the program reports. On the wire a message is a frame whose
// name is its number in decimal; every payload but that of Quit begins with
// the session id.

#include <QString>

class KTBatchMessage
{
public:
    enum Message {
        Open = 0,            // to: open a session with this id
        Release = 1,         // to: the session's object is gone
        Pause = 2,
        Resume = 3,
        Cancel = 4,
        ProcessDocument = 5, // to: text, then the five policies
        Finished = 6,        // from
        Progress = 7,        // from: value
        FileInProgress = 8,  // from: input file
        FileProcessed = 9,   // from: input file, output file
        Log = 10,            // from: text
        ProgressRange = 11,  // from: minimum, maximum
        Paused = 12,
        Resumed = 13,
        Cancelled = 14,
        ProcessError = 15,   // from: input, output, action, error code
        InputQuestion = 16,  // from: question; to: answer, apply flag
        OutputQuestion = 17,
        ProcessingQuestion = 18,
        NamingQuestion = 19,
        WriteToFormatQuestion = 20,
        Quit = 21,           // to: no id, a null payload
        NoMessage = 1000,
    };

    enum Error {
        NoError = 0,
        UnsupportedInputFormat = 1,
        ErrorReadingFile = 2,
        UnsupportedOutputFormat = 3,
        ErrorWritingOutput = 4,
        EmptyBatchDocument = 5,
        ErrorReadingOutputSettings = 6,
        AdjustmentManagerMissing = 7,
        AdjustmentMissing = 8,
        ApplyAdjustmentError = 9,
        ImageTooLarge = 10,
        FileNameExists = 11,
    };

    // The number of a decimal name from 0 to 21, else NoMessage.
    static Message FromName(const QString& name);
    static QString Name(Message message);
    // Translated in the object base's general context; "Unknown error." for
    // codes outside the table.
    static QString ErrorDescription(Error error);
};
