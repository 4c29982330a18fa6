// The bases kept beside a user file: what is kept comes back cell for cell under its cut, the
// latest cuts are kept and older ones go, a damaged or foreign file counts as no base, and
// nothing of it is readable by anyone but its owner.
#include "workbooks/UserFileBase.h"

#include "support/TestEnvironment.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using workbooks::CellTexts;
using workbooks::UserFileBase;
using workbooks::UserFileBases;

mode_t modeOf(const QString& path) {
    struct stat facts {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &facts), 0) << path.toStdString();
    return facts.st_mode & 0777;
}

UserFileBase baseOf(const QString& cutId, const QString& b2) {
    UserFileBase base{cutId, true, CellTexts(40, 3)};
    base.cells.set(1, 1, QStringLiteral("Item"), CellTexts::Kind::Text);
    base.cells.set(2, 2, b2, CellTexts::Kind::Other);
    base.cells.set(40, 3, QStringLiteral("Ärger \u20ac"), CellTexts::Kind::Text);
    base.cells.set(3, 3, QStringLiteral("#DIV/0!"), CellTexts::Kind::Error);
    return base;
}

TEST(UserFileBaseTest, KeepsTheLatestCutsCellForCellAndOwnerOnly) {
    const QString userFile = testsupport::freshDir(QStringLiteral("North")) + QStringLiteral("/Sales.xlsx");
    for (int cut = 1; cut <= UserFileBases::kCutsKept + 1; ++cut)
        workbooks::KeepUserFileBase(userFile,
                                    baseOf(QStringLiteral("cut-%1").arg(cut), QString::number(cut * 100)));
    workbooks::KeepUserFileBase(userFile, baseOf(QStringLiteral("cut-3"), QStringLiteral("333")));

    const UserFileBases kept = UserFileBases::read(userFile);
    EXPECT_EQ(kept.find(QStringLiteral("cut-1")), nullptr) << "the oldest cut is no longer kept";
    const UserFileBase* third = kept.find(QStringLiteral("cut-3"));
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->cells.at(2, 2), "333") << "a base replaces the one of its cut";
    const UserFileBase* last = kept.find(QStringLiteral("cut-%1").arg(UserFileBases::kCutsKept + 1));
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(last->values);
    EXPECT_EQ(last->cells.rows(), 40);
    EXPECT_EQ(last->cells.columns(), 3);
    EXPECT_EQ(last->cells.at(40, 3), QStringLiteral("Ärger \u20ac"));
    EXPECT_EQ(last->cells.kindAt(40, 3), CellTexts::Kind::Text);
    EXPECT_EQ(last->cells.kindAt(3, 3), CellTexts::Kind::Error);
    EXPECT_EQ(last->cells.at(2, 3), "");

    const QString path = workbooks::UserFileBasePath(userFile);
    EXPECT_EQ(modeOf(path), 0600);
    EXPECT_EQ(modeOf(QFileInfo(path).path()), 0700);
}

TEST(UserFileBaseTest, ADamagedOrForeignFileIsNoBase) {
    const QString userFile = testsupport::freshDir(QStringLiteral("South")) + QStringLiteral("/Costs.xlsx");
    workbooks::KeepUserFileBase(userFile, baseOf(QStringLiteral("cut-1"), QStringLiteral("100")));
    QFile file(workbooks::UserFileBasePath(userFile));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    file.close();
    for (const QByteArray& spoilt :
         {whole.left(whole.size() / 2), QByteArray("not a base at all"), QByteArray("LVBS but not really")}) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(spoilt);
        file.close();
        EXPECT_TRUE(UserFileBases::read(userFile).empty());
    }
    // A new base is kept over the damaged file.
    workbooks::KeepUserFileBase(userFile, baseOf(QStringLiteral("cut-2"), QStringLiteral("200")));
    ASSERT_NE(UserFileBases::read(userFile).find(QStringLiteral("cut-2")), nullptr);
}

} // namespace
