-- addedtables.sql: the tables the program keeps in the master database beside those of
-- lumimaster.sql, for its own bookkeeping of user files and collected mail.
--
-- Every statement creates its table only where the database lacks it, so the one script serves
-- twice: the build runs it after lumimaster.sql into the file that ships, and both programs run it
-- at start-up (core/MasterDatabaseTables.h), which brings a database made by an earlier version up
-- to date. A table is only ever added here, never changed; the conventions of lumimaster.sql hold.
-- An index that a table's lookups need follows the table, made the same way where it is missing.
-- The rows are written and read by plain statements, never through a grid: they need no key.
-- None of these tables is listed in TablesList: they hold no placeholder row, and the migration
-- does not carry them over (a database without their rows works as one made before them).


-- UserFileCuts: the cut that made each user file, by the file's path. The cut stamps the same
-- identifier into the user file it saves, so that a returned file can be told from one of another
-- cut, budget or sheet (workbooks/UserFileStamp.h). Cut again, a path gets its new identifier.
CREATE TABLE IF NOT EXISTS UserFileCuts (
    UFNPath   VARCHAR(255)  CONSTRAINT "size:UFNPath" CHECK (length(UFNPath) <= 255)  UNIQUE,
    Cut_ID    VARCHAR(50)   CONSTRAINT "size:Cut_ID" CHECK (length(Cut_ID) <= 50),
    Cut_Date  DATETIME
);
-- The user file a returned workbook answers, by the cut stamped in it (asked for each attachment
-- of every collection).
CREATE INDEX IF NOT EXISTS UserFileCuts_Cut ON UserFileCuts (Cut_ID);

-- CollectedMessages: the files taken from messages of the robot mailbox, by the mailbox, the
-- message's lasting identifier there (its UIDL) and the attached file's name, with the path of the
-- user file it answered. Applied 1: it was saved over that user file; 0: it lost to a newer answer
-- of the same collection. Either way that file of that message is never taken again. Rows of
-- messages the server no longer holds go at the end of each collection.
CREATE TABLE IF NOT EXISTS CollectedMessages (
    Pop3_Server           VARCHAR(255)                             CONSTRAINT "size:Pop3_Server" CHECK (length(Pop3_Server) <= 255),
    Pop3_Account          VARCHAR(255)                             CONSTRAINT "size:Pop3_Account" CHECK (length(Pop3_Account) <= 255),
    Message_UIDL          VARCHAR(100)                             CONSTRAINT "size:Message_UIDL" CHECK (length(Message_UIDL) <= 100),
    Attachment_Name       VARCHAR(255)                             CONSTRAINT "size:Attachment_Name" CHECK (length(Attachment_Name) <= 255),
    UFNPath               VARCHAR(255)                             CONSTRAINT "size:UFNPath" CHECK (length(UFNPath) <= 255),
    Applied               YESNO         NOT NULL DEFAULT 0         CONSTRAINT "yesno:Applied" CHECK (Applied IN (0,1)),
    Collected_Date        DATETIME
);
-- The files of one message (asked for each file of each message of every collection).
CREATE INDEX IF NOT EXISTS CollectedMessages_Message
    ON CollectedMessages (Pop3_Server, Pop3_Account, Message_UIDL);

-- ReportedMessages: the messages a collection reported as left on the mail server, with a digest
-- of the reasons it gave, so that a later collection counts them instead of listing them again
-- while their reasons stay the same. Rows of messages the server no longer holds go at the end of
-- each collection.
CREATE TABLE IF NOT EXISTS ReportedMessages (
    Pop3_Server          VARCHAR(255)                             CONSTRAINT "size:Pop3_Server" CHECK (length(Pop3_Server) <= 255),
    Pop3_Account         VARCHAR(255)                             CONSTRAINT "size:Pop3_Account" CHECK (length(Pop3_Account) <= 255),
    Message_UIDL         VARCHAR(100)                             CONSTRAINT "size:Message_UIDL" CHECK (length(Message_UIDL) <= 100),
    Reasons_Digest       VARCHAR(64)                              CONSTRAINT "size:Reasons_Digest" CHECK (length(Reasons_Digest) <= 64),
    Reported_Date        DATETIME
);
-- The reports of one message (asked for each message a collection leaves on the server).
CREATE INDEX IF NOT EXISTS ReportedMessages_Message
    ON ReportedMessages (Pop3_Server, Pop3_Account, Message_UIDL);

-- BaseKeys: the keys that mark the files the program keeps beside the user files (their bases,
-- workbooks/BaseKeys.h) as its own, as 64 hexadecimal digits. The first row's key is the one bases
-- are written with; keys of other databases come in with the budgets moved from them. Made_Date:
-- when the key was made; a base older than the first key may carry none.
CREATE TABLE IF NOT EXISTS BaseKeys (
    Base_Key   VARCHAR(64)   CONSTRAINT "size:Base_Key" CHECK (length(Base_Key) <= 64)  UNIQUE,
    Made_Date  DATETIME
);

-- MasterSaves: the digest (SHA-256, hexadecimal) of each master workbook as the program last saved
-- it -- the update run, and Lumisheet's Save --, by its path, with the time of that save. A master
-- whose file has another digest was put back from a copy or changed behind the program's back
-- (workbooks/RestoredMaster.h).
CREATE TABLE IF NOT EXISTS MasterSaves (
    MF_Path     VARCHAR(255)  CONSTRAINT "size:MF_Path" CHECK (length(MF_Path) <= 255)  UNIQUE,
    MF_Digest   VARCHAR(64)   CONSTRAINT "size:MF_Digest" CHECK (length(MF_Digest) <= 64),
    Saved_Date  DATETIME
);

-- DeclinedAnswers: the versions of user files (SHA-256 of their bytes, hexadecimal), by the user
-- file's path, that answer an earlier cut and that the administrator did not take at the update
-- run's question, which then comes once per version of the file (workbooks/DeclinedAnswers.h). A
-- new cut of the path ends its rows.
CREATE TABLE IF NOT EXISTS DeclinedAnswers (
    UFNPath        VARCHAR(255)  CONSTRAINT "size:UFNPath" CHECK (length(UFNPath) <= 255),
    Answer_Digest  VARCHAR(64)   CONSTRAINT "size:Answer_Digest" CHECK (length(Answer_Digest) <= 64),
    Declined_Date  DATETIME
);
-- The declined versions of one user file (asked for each answer to an earlier cut).
CREATE INDEX IF NOT EXISTS DeclinedAnswers_Path ON DeclinedAnswers (UFNPath);

-- MasterWrites: what the update run wrote into each master workbook from its user files, by the
-- master's path and the cell (sheet, row, column): the user's own value as it went in (a formula,
-- or a value for a user file of values only), the user file it came from, and whether the check of
-- a master put back from a copy found it lost and the administrator kept it on offer (On_Offer).
-- A cell the administrator decided since (a correction, a refusal, a value typed in and saved by
-- the program) has no row (workbooks/MasterWrites.h).
CREATE TABLE IF NOT EXISTS MasterWrites (
    MF_Path         VARCHAR(255)  CONSTRAINT "size:MF_Path" CHECK (length(MF_Path) <= 255),
    Worksheet_Name  VARCHAR(50)   CONSTRAINT "size:Worksheet_Name" CHECK (length(Worksheet_Name) <= 50),
    Cell_Row        INTEGER,
    Cell_Column     INTEGER,
    Written_Value   TEXT,
    Value_Is_Text   YESNO         NOT NULL DEFAULT 0  CONSTRAINT "yesno:Value_Is_Text" CHECK (Value_Is_Text IN (0,1)),
    Values_Only     YESNO         NOT NULL DEFAULT 0  CONSTRAINT "yesno:Values_Only" CHECK (Values_Only IN (0,1)),
    User_Filename   VARCHAR(100)  CONSTRAINT "size:User_Filename" CHECK (length(User_Filename) <= 100),
    On_Offer        YESNO         NOT NULL DEFAULT 0  CONSTRAINT "yesno:On_Offer" CHECK (On_Offer IN (0,1)),
    Written_Date    DATETIME,
    UNIQUE (MF_Path, Worksheet_Name, Cell_Row, Cell_Column)
);
