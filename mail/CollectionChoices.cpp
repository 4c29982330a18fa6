// The list of answers to decide of a Get Mail session: the answers left open gathered per user
// file, offered in one list once every message was read, and what the administrator chose done
// and remembered. See Collection.h.
#include "core/AppTitle.h"
#include "core/ErrorsTable.h"
#include "mail/Collection.h"
#include "mail/frmOpenAnswers.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include "platform/ui/StatusLine.h"
#include "platform/ui/Ui.h"
#include "workbooks/AnswerOrder.h"
#include "workbooks/AnswerVersions.h"
#include "workbooks/TakenVersions.h"
#include "workbooks/UserFileBase.h"
#include "workbooks/UserFileIdentity.h"

#include <QFile>
#include <algorithm>

namespace mail::collecting {

// Gathers an answer to be decided later. open_ holds one entry per user file path, openAt_ maps
// that path to its index, versions are told apart by digest, and carriers are told apart by
// message number and attachment name. The message is then kept on the server until decide releases
// it.
void Collection::holdOpen(const Target& target, const workbooks::VersionFacts& held,
                          const workbooks::VersionFacts& facts, const Answer& answer,
                          const QString& attachmentName, const QString& cutId, bool laterCut,
                          const QDateTime& notBefore, const QString& why, const QByteArray& unkept) {
    if (!openAt_.contains(target.path)) {
        // The index is taken before the push, so it names the new entry: with two files already
        // open, a new path gets index 2.
        openAt_.insert(target.path, open_.size());
        open_.push_back({target.userFile, target.path, target.masterFile, {}, notBefore, {}});
    }
    OpenAnswer& open = open_[openAt_.value(target.path)];
    // Each call overwrites held, so the last answer met for the file sets it; notBefore stays as
    // the first call gave it.
    open.held = held;
    auto version = std::find_if(open.versions.begin(), open.versions.end(),
                                [&](const OpenVersion& known) { return known.facts.digest == facts.digest; });
    // why, cutId, laterCut and unkept come from the first answer met with this digest; later
    // answers of the same digest only add carriers, so every version holds at least one carrier.
    if (version == open.versions.end())
        version = open.versions.insert(open.versions.end(),
                                       OpenVersion{facts, why, cutId, laterCut, {}, {}, unkept});
    // One message's answer is offered once, however often the collection meets it.
    for (const OpenVersion::Carrier& carrier : version->carriers)
        if (carrier.number == answer.number && carrier.attachment == attachmentName)
            return;
    version->carriers.push_back({answer.number, answer.id, answer.who, attachmentName});
    // The version's why is passed, not the caller's, because release later removes exactly this
    // text; any other text would leave the message kept.
    leave(answer.number, answer.who, answer.id, version->why);
}

// Nothing is offered if no answer is open or the session has stopped. Otherwise each version's
// differing cells are worked out, the list is shown, and the files are decided in open_ order.
void Collection::offerOpenAnswers(QWidget* statusFrom) {
    if (open_.empty() || stopped_)
        return;
    int answers = 0;
    for (OpenAnswer& open : open_) {
        const workbooks::AnswerVersions versions = workbooks::AnswerVersions::read(open.path, baseKeys());
        QFile file(open.path);
        // A held file that cannot be opened is compared as empty bytes.
        const QByteArray held = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        std::vector<QByteArray> kept;
        for (const OpenVersion& version : open.versions)
            kept.push_back(!version.unkept.isEmpty()
                               ? version.unkept
                               : versions.bytes(open.path, version.facts.digest).value_or(QByteArray()));
        std::vector<QStringList> cells = DifferingCells(held, kept);
        // cells is read by the same index as kept, so each version gets the list for its own
        // bytes.
        for (std::size_t n = 0; n < open.versions.size(); ++n)
            open.versions[n].differingCells = std::move(cells[n]);
        answers += int(open.versions.size());
    }
    platform::ui::showStatusLine(
        statusFrom, kDecidingText.arg(
                        platform::ui::countOf(int(replaced_.size()), QStringLiteral("user file"),
                                              QStringLiteral("user files")),
                        platform::ui::countOf(answers, QStringLiteral("answer"), QStringLiteral("answers"))));
    const std::vector<OpenChoice> choices = frmOpenAnswers::choose(open_);
    for (std::size_t file = 0; file < open_.size(); ++file)
        if (choices[file].kind == OpenChoice::Kind::Undecided)
            undecided_ += int(open_[file].versions.size());
    for (std::size_t file = 0; file < open_.size() && !stopped_; ++file)
        decide(open_[file], choices[file]);
}

void Collection::decide(const OpenAnswer& open, const OpenChoice& choice) {
    // An undecided file is skipped whole, so none of its messages are remembered or released.
    if (choice.kind == OpenChoice::Kind::Undecided)
        return;
    const Target target{open.userFile, open.path, open.masterFile, {}};
    const auto answerOf = [](const OpenVersion& version) {
        const OpenVersion::Carrier& first = version.carriers.front();
        return Answer{first.number, first.id, first.who, version.facts.mailedAt, first.attachment};
    };
    // The chosen version first: the others are set aside only once it is in place.
    if (choice.kind == OpenChoice::Kind::Take &&
        !takeChosen(open, open.versions.at(choice.version), answerOf(open.versions.at(choice.version))))
        return;
    workbooks::AnswerVersions versions = readVersions(target);
    const workbooks::UserFileBases lineage = workbooks::UserFileBases::read(open.path, baseKeys());
    // Set aside at the administrator's word: kept whatever the bound.
    const workbooks::AnswerVersions::Room room =
        workbooks::AnswerVersions::RoomBeside(lineage, workbooks::FileDigest(open.path), true);
    for (std::size_t n = 0; n < open.versions.size() && !stopped_; ++n) {
        const OpenVersion& version = open.versions[n];
        const bool taken = choice.kind == OpenChoice::Kind::Take && choice.version == n;
        if (!taken && !version.unkept.isEmpty()) {
            // Kept only now; a failure to keep it leaves its message on the server, said.
            workbooks::VersionFacts facts = version.facts;
            facts.setAside = kNotChosenText;
            if (!keepVersion(versions, target, version.unkept, facts, answerOf(version),
                             shown(version.carriers.front().attachment), room))
                continue;
        }
        if (!taken) {
            noteSetAside(versions, target, version.facts.digest, kNotChosenText, version.facts.mailedAt);
            chosenAgainst_ << version.carriers.front().who + QStringLiteral(": ") +
                                  shown(version.carriers.front().attachment);
        }
        // Remembered before its message is marked: a session that fails now does not ask again.
        for (const OpenVersion::Carrier& carrier : version.carriers)
            memory_.remember(carrier.id, carrier.attachment, open.path,
                             taken ? CollectedMessages::Taken::Applied
                                   : CollectedMessages::Taken::PassedOver);
        // release removes this version's why once for each carrier; a carrier's message is marked
        // only when no other reason keeps it.
        for (const OpenVersion::Carrier& carrier : version.carriers)
            release(carrier.number, version.why);
    }
}

bool Collection::takeChosen(const OpenAnswer& open, const OpenVersion& version, const Answer& answer) {
    const Target target{open.userFile, open.path, open.masterFile, {}};
    workbooks::AnswerVersions versions = readVersions(target);
    // Bytes not yet kept are taken as received; otherwise the stored version with this digest is
    // looked up, and a miss gives no bytes.
    const std::optional<QByteArray> bytes = !version.unkept.isEmpty()
                                                ? std::optional<QByteArray>(version.unkept)
                                                : versions.bytes(open.path, version.facts.digest);
    if (!bytes) {
        // Changed or gone since it was kept: its message stays, as an answer not kept.
        leave(
            answer.number, answer.who, answer.id,
            kVersionNotKeptText.arg(shown(answer.fileName), QStringLiteral("it changed after it was kept")));
        return false;
    }
    const workbooks::UserFileBases lineage = workbooks::UserFileBases::read(open.path, baseKeys());
    const workbooks::TakenVersions taken(lineage.find(version.cutId), versions, version.cutId);
    return replaceHeld(target, versions, heldFile(open.path, taken, versions), taken, lineage,
                       ReceivedAttachment{answer.fileName, *bytes}, version.facts, version.cutId,
                       version.laterCut, answer);
}

// An unknown number is ignored. removeOne drops one copy of the reason, and the message is marked
// only when its list is empty: with reasons "A" and why, release(why) leaves "A", so nothing is
// marked.
void Collection::release(int number, const QString& reason) {
    const auto found = kept_.find(number);
    if (found == kept_.end())
        return;
    found->second.reasons.removeOne(reason);
    if (!found->second.reasons.isEmpty())
        return;
    kept_.erase(found);
    mark(number);
}

} // namespace mail::collecting
