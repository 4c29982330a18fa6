// Collecting the returned user files from the robot mailbox. GetMailPasswordAndReceive takes
// the mailbox password from the password box it is given (or the saved one, as "Save pwd"
// says), runs the collection and then the user-file activity check, which flags every user
// file whose date on disk changed for the next update run.
//
// ReceiveReturnedFiles logs on to the default robot account's POP3 mailbox and takes the
// waiting messages one at a time: fetched (into a private temporary file), processed, marked
// for deletion; what a message replaced is recorded, in a commit of its own, before the next
// message is fetched, and no transaction is open while the server is asked. A message whose
// files cannot be recorded stops the collection, once told. An attachment replaces a user file
// of the budget context only when
//   - the message has exactly one From field holding exactly one address, without control
//     characters, and that address is the one of the user the file is assigned to; the From
//     field is written by the sender, so this keeps out mistakes, not forgeries (a copy of the
//     file held or of a kept version brings nothing new, and its message goes whoever sent it);
//   - the receiving server recorded no failed SPF, DKIM or DMARC verdict in its (topmost)
//     Authentication-Results field;
//   - it answers exactly one user file of the budget: the one whose recorded cut its stamp names,
//     else the one of its name, without control characters (letter case aside), and no other
//     attachment of the message has the same name; that file's worksheet is picked;
//   - its content is a workbook that opens (ReturnedFile.h);
//   - it is that user file's answer (workbooks/UserFileIdentity.h): one of another user file's cut
//     is refused; one of an earlier cut (whose rows the latest cut still has) or without any stamp
//     is left open for the administrator;
//   - it is established as newer than the file the path holds (workbooks/AnswerOrder.h): one the
//     same as a version taken, or older by its program's save time or its mail's date, is not
//     taken and its message deleted (listed once at the end); one whose order cannot be
//     established is left open.
// The answers left open are offered together, once every message was read and outside any
// transaction, in one list (frmOpenAnswers.h) with a choice per user file; by default nothing is
// decided and they are offered again at the next collection. A choice is remembered
// (CollectedMessages.h) before the messages it frees are marked for deletion.
// It is written beside the user file first and then renamed over it, so the user file is
// either the old one or the new one, never half written, and its version is noted beside it. A
// message is deleted from the server only when nothing of it stays: every file it carries was
// saved or is not newer than the file held, and it carries nothing else (an unnamed or forwarded
// part, a multipart without parts); the others stay there and are listed at the end, with the
// reason, as plain text. A message is marked for deletion only then, so no mark is ever taken
// back. The server carries the deletions out when the
// session ends (QUIT): a collection whose connection breaks deletes nothing, and the failure's
// message names the user files replaced already. The status line then says what the collection
// did ("3 user files replaced, 1 message kept on the mail server"), and while the list of answers
// to decide is up, what was replaced so far; answers left to decide are said to come again at the
// next Get Mail. A server that cannot be reached is named with its port.
#pragma once

#include <QAbstractButton>
#include <QLineEdit>
#include <QPointer>

namespace mail {

// The password box and its "Save pwd" check box (the Budgets Explorer's).
struct PasswordView {
    QPointer<QLineEdit> password;
    QPointer<QAbstractButton> savePassword;
};

// 1 when no password was to be had ("Enter the email account password." was shown and nothing
// else done), 0 otherwise.
int GetMailPasswordAndReceive(const PasswordView& view);

// statusFrom: the window whose status line says what the collection did (none: the program's).
// False when the disk that holds the master database is full (the message said so, and what the
// collection did): the activity check that follows a collection would fail the same way.
bool ReceiveReturnedFiles(const QString& password, QWidget* statusFrom = nullptr);

} // namespace mail
