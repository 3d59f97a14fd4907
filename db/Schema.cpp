#include "db/Schema.h"

#include <QSqlQuery>

#include "platform/db/Db.h"

namespace {

const char* const kTables[] = {
    R"(CREATE TABLE M_BS (
  BSNO INTEGER NOT NULL,
  BSNAME VARCHAR(50),
  ACCOUNTMONTH SMALLINT,
  DEL_FLG SMALLINT DEFAULT 0 NOT NULL,
  CONSTRAINT PK_M_BS PRIMARY KEY (BSNO)))",
    R"(CREATE TABLE M_BM (
  BMNO INTEGER NOT NULL,
  BSNO INTEGER NOT NULL,
  BMNAME VARCHAR(50) NOT NULL,
  DEL_FLG SMALLINT DEFAULT 0 NOT NULL,
  CONSTRAINT PK_M_BM PRIMARY KEY (BMNO)))",
    R"(CREATE TABLE M_TN (
  TNNO INTEGER NOT NULL,
  TNNAME VARCHAR(50) NOT NULL,
  BMNO INTEGER DEFAULT 0 NOT NULL,
  USERID VARCHAR(8) NOT NULL,
  PASSWD VARCHAR(128),
  ADMIN_FLG SMALLINT DEFAULT 0 NOT NULL,
  DEL_FLG SMALLINT DEFAULT 0 NOT NULL,
  CONSTRAINT PK_M_TN PRIMARY KEY (TNNO),
  CONSTRAINT UQ_M_TN_USERID UNIQUE (USERID)))",
    R"(CREATE TABLE M_CT (
  CTNO INTEGER NOT NULL,
  CTNAME VARCHAR(50) NOT NULL,
  KBN1 SMALLINT NOT NULL,
  KBN2 SMALLINT NOT NULL,
  DEL_FLG SMALLINT DEFAULT 0 NOT NULL,
  CONSTRAINT PK_M_CT PRIMARY KEY (CTNO)))",
    R"(CREATE TABLE M_DV (
  DVCTNO INTEGER NOT NULL,
  DVNO INTEGER NOT NULL,
  DVNAME VARCHAR(50) NOT NULL,
  DVMARK VARCHAR(2) NOT NULL,
  STATUS SMALLINT NOT NULL,
  DEL_FLG SMALLINT DEFAULT 0 NOT NULL,
  CONSTRAINT PK_M_DV PRIMARY KEY (DVNO)))",
    R"(CREATE TABLE M_FT (
  FTNO INTEGER NOT NULL,
  FTNAME VARCHAR(10) NOT NULL,
  FORMAT VARCHAR(500),
  DEL_FLG SMALLINT DEFAULT 0 NOT NULL,
  CONSTRAINT PK_M_FT PRIMARY KEY (FTNO)))",
    R"(CREATE TABLE T_FTDV (
  CTNO INTEGER NOT NULL,
  DVNO INTEGER NOT NULL,
  FTNO INTEGER NOT NULL,
  CONSTRAINT PK_T_FTDV PRIMARY KEY (CTNO, DVNO)))",
    R"(CREATE TABLE M_HL (
  HLNO INTEGER NOT NULL,
  HLYMD VARCHAR(8) NOT NULL,
  HLNAME VARCHAR(50) NOT NULL,
  CONSTRAINT PK_M_HL PRIMARY KEY (HLNO)))",
    R"(CREATE TABLE M_CS (
  CSNO INTEGER NOT NULL,
  CSTKCD INTEGER,
  CSTKCDSUB SMALLINT,
  CSNAME VARCHAR(50) NOT NULL,
  CSNAMER VARCHAR(50),
  TNNO INTEGER,
  POSTNO VARCHAR(8),
  ADDRESS1 VARCHAR(200),
  ADDRESS2 VARCHAR(200),
  TELNO VARCHAR(20),
  FAXNO VARCHAR(20),
  EMAIL VARCHAR(200),
  RANK SMALLINT,
  KAKEPC SMALLINT,
  CLSDAY SMALLINT,
  COLDAY SMALLINT,
  DEL_FLG SMALLINT DEFAULT 0 NOT NULL,
  CONSTRAINT PK_M_CS PRIMARY KEY (CSNO)))",
    R"(CREATE TABLE M_CSTN (
  CSNO INTEGER NOT NULL,
  CSTNSEQ INTEGER NOT NULL,
  CSTNNAME VARCHAR(50),
  DEL_FLG SMALLINT DEFAULT 0 NOT NULL,
  CONSTRAINT PK_M_CSTN PRIMARY KEY (CSNO, CSTNSEQ)))",
    R"(CREATE TABLE M_KENALL (
  KCODE INTEGER NOT NULL,
  POSTNO5 VARCHAR(5),
  POSTNO7 VARCHAR(7),
  KENNAMEKANA VARCHAR(50),
  CITYNAMEKANA VARCHAR(100),
  TOWNNAMEKANA VARCHAR(200),
  KENNAME VARCHAR(50),
  CITYNAME VARCHAR(100),
  TOWNNAME VARCHAR(200),
  FLG1 VARCHAR(2),
  FLG2 VARCHAR(2),
  FLG3 VARCHAR(2),
  FLG4 VARCHAR(2),
  FLG5 VARCHAR(2),
  FLG6 VARCHAR(2)))",
    R"(CREATE TABLE M_AK (
  AKNO INTEGER NOT NULL,
  AKNAME VARCHAR(100),
  TNNO INTEGER,
  CSNO INTEGER,
  JCYM VARCHAR(6),
  URYM VARCHAR(6),
  AKESSEQ INTEGER,
  KAKUDO SMALLINT,
  KAKUDO_OLD SMALLINT,
  KAKUDO_OLDYMD VARCHAR(8),
  LVYMD VARCHAR(8),
  NVYMD VARCHAR(8),
  DLYMD VARCHAR(8),
  DEL_FLG SMALLINT DEFAULT 0 NOT NULL,
  CONSTRAINT PK_M_AK PRIMARY KEY (AKNO)))",
    R"(CREATE TABLE T_AKES (
  AKNO INTEGER NOT NULL,
  AKESSEQ INTEGER NOT NULL,
  AKESYMD VARCHAR(8),
  URIAGE NUMERIC(18,4),
  ARARI NUMERIC(18,4),
  AKESTNNO INTEGER,
  AKESNO INTEGER,
  CONSTRAINT PK_T_AKES PRIMARY KEY (AKNO, AKESSEQ)))",
    R"(CREATE TABLE T_AKES_D (
  AKESNO INTEGER NOT NULL,
  AKNO INTEGER NOT NULL,
  CSNO INTEGER,
  CSNAME VARCHAR(100),
  CSTNNAME VARCHAR(32),
  DELI_PLACE VARCHAR(100),
  DELI_DATE VARCHAR(100),
  PAYMENT VARCHAR(100),
  LIMITDATE VARCHAR(100),
  PRINTYMD VARCHAR(8),
  ESNO VARCHAR(30),
  TAX SMALLINT NOT NULL,
  LEASE SMALLINT NOT NULL,
  LEASE_RATE DOUBLE PRECISION,
  LEASE_CP VARCHAR(12),
  CTLEASE_RATE DOUBLE PRECISION,
  NOTES VARCHAR(150),
  CONSTRAINT PK_T_AKES_D PRIMARY KEY (AKESNO)))",
    R"(CREATE TABLE T_AKESBR (
  AKESNO INTEGER NOT NULL,
  AKNO INTEGER NOT NULL,
  AKBRSEQ INTEGER NOT NULL,
  CSNO INTEGER,
  NAME VARCHAR(100) NOT NULL,
  AMOUNT NUMERIC(18,4) NOT NULL,
  UNIT VARCHAR(50) NOT NULL,
  UNIT_PRICE BIGINT NOT NULL,
  MONEY BIGINT NOT NULL,
  SD_PRICE BIGINT NOT NULL,
  COST BIGINT NOT NULL,
  FIELDS VARCHAR(16),
  CONSTRAINT PK_T_AKESBR PRIMARY KEY (AKESNO, AKNO, AKBRSEQ)))",
    R"(CREATE TABLE T_AKESTMP (
  TNNO INTEGER NOT NULL,
  AKNO INTEGER NOT NULL,
  AKESSEQ INTEGER NOT NULL,
  AKESYMD VARCHAR(8),
  URIAGE NUMERIC(18,4),
  ARARI NUMERIC(18,4),
  FLG SMALLINT NOT NULL))",
    R"(CREATE TABLE T_AKEXCEL (
  AKNO INTEGER NOT NULL,
  AKESSEQ INTEGER NOT NULL,
  AKKBN INTEGER NOT NULL,
  AKLINE INTEGER NOT NULL,
  CELLVALUE VARCHAR(1000),
  CONSTRAINT PK_T_AKEXCEL PRIMARY KEY (AKNO, AKESSEQ, AKKBN, AKLINE)))",
    R"(CREATE TABLE T_DR (
  TNNO INTEGER NOT NULL,
  DRYMD VARCHAR(8) NOT NULL,
  DRSEQ INTEGER NOT NULL,
  DRSTARTTIME VARCHAR(4),
  DRENDTIME VARCHAR(4),
  DRMOVETIME_B SMALLINT,
  DRMOVETIME_A SMALLINT,
  CSNO INTEGER,
  DVCTNO INTEGER,
  DVNO INTEGER,
  AKNO INTEGER,
  CSTNSEQ1 INTEGER,
  CSTNSEQ2 INTEGER,
  CSTNNAME1 VARCHAR(50),
  CSTNNAME2 VARCHAR(50),
  CONTENTS VARCHAR(20),
  NOTES VARCHAR(500),
  SEQFLG SMALLINT,
  CONSTRAINT PK_T_DR PRIMARY KEY (TNNO, DRYMD, DRSEQ)))",
    R"(CREATE TABLE T_PROGRESS (
  TNNO INTEGER NOT NULL,
  YM VARCHAR(6) NOT NULL,
  M_URIAGE NUMERIC(18,4),
  M_ARARI NUMERIC(18,4),
  J_URIAGE NUMERIC(18,4),
  J_ARARI NUMERIC(18,4),
  CONSTRAINT PK_T_PROGRESS PRIMARY KEY (TNNO, YM)))",
    R"(CREATE TABLE T_PROGRESS_J (
  TNNO INTEGER NOT NULL,
  YMD VARCHAR(8) NOT NULL,
  JISSEKI_U NUMERIC(18,4) NOT NULL,
  JISSEKI_A NUMERIC(18,4) NOT NULL,
  CONSTRAINT PK_T_PROGRESS_J PRIMARY KEY (TNNO, YMD)))",
    R"(CREATE TABLE T_TNDVNM (
  TNNO INTEGER NOT NULL,
  PSEQ INTEGER NOT NULL,
  PNAME VARCHAR(20) NOT NULL,
  DSPSEQ INTEGER NOT NULL,
  CONSTRAINT PK_T_TNDVNM PRIMARY KEY (TNNO, PSEQ)))",
    R"(CREATE TABLE T_TNDV (
  TNNO INTEGER NOT NULL,
  PSEQ INTEGER NOT NULL,
  DSPSEQ SMALLINT NOT NULL,
  DSPNAME VARCHAR(50),
  DSP_FLG SMALLINT NOT NULL,
  CONSTRAINT PK_T_TNDV PRIMARY KEY (TNNO, PSEQ, DSPSEQ)))",
    R"(CREATE TABLE T_TNDVCR (
  TNNO INTEGER NOT NULL,
  PSEQ INTEGER NOT NULL,
  DSPSEQ SMALLINT NOT NULL,
  CTNO INTEGER NOT NULL,
  DVNO INTEGER NOT NULL,
  DSP_FLG SMALLINT NOT NULL,
  CONSTRAINT PK_T_TNDVCR PRIMARY KEY (TNNO, PSEQ, CTNO, DVNO)))",
    R"(CREATE TABLE T_AZC_SC (
  TNNO INTEGER NOT NULL,
  SCID INTEGER NOT NULL,
  SCNAME VARCHAR(20) NOT NULL,
  DSPSEQ INTEGER NOT NULL,
  VALUE1 VARCHAR(20),
  VALUE2 VARCHAR(20),
  VALUE3 VARCHAR(20),
  VALUE4 VARCHAR(20),
  VALUE5 VARCHAR(20),
  CONSTRAINT PK_T_AZC_SC PRIMARY KEY (TNNO, SCID)))",
    R"(CREATE TABLE M_SERVER (
  SECTION VARCHAR(50) NOT NULL,
  KEY_VAL VARCHAR(50) NOT NULL,
  STR_VAL VARCHAR(260),
  NOTES VARCHAR(255),
  CONSTRAINT PK_M_SERVER PRIMARY KEY (SECTION, KEY_VAL)))",
    R"(CREATE TABLE M_OPTION (
  TNNO INTEGER NOT NULL,
  KEY_VAL VARCHAR(50) NOT NULL,
  STR_VAL VARCHAR(255),
  NOTES VARCHAR(255),
  CONSTRAINT PK_M_OPTION PRIMARY KEY (TNNO, KEY_VAL)))",
    // The key refuses a second holder of the same record or whole-screen lock, so two users
    // taking a lock at the same moment end with one holder.
    R"(CREATE TABLE T_HAITA (
  EXTNNO INTEGER NOT NULL,
  WRTNNO INTEGER NOT NULL,
  DISPNO INTEGER NOT NULL,
  CONSTRAINT PK_T_HAITA PRIMARY KEY (DISPNO, WRTNNO)))",
};

const char* const kIndexes[] = {
    "CREATE INDEX IX_M_BM_BSNO ON M_BM (BSNO, BMNO)",
    "CREATE INDEX IX_M_TN_BMNO ON M_TN (BMNO, TNNO)",
    "CREATE INDEX IX_M_DV_DVNAME ON M_DV (DVNAME)",
    "CREATE INDEX IX_M_DV_DVMARK ON M_DV (DVMARK)",
    "CREATE INDEX IX_M_DV_CTSTATUS ON M_DV (DVCTNO, STATUS)",
    "CREATE INDEX IX_M_HL_HLYMD ON M_HL (HLYMD)",
    "CREATE INDEX IX_M_CS_TNNO ON M_CS (TNNO)",
    "CREATE INDEX IX_M_KENALL_POSTNO5 ON M_KENALL (POSTNO5)",
    "CREATE INDEX IX_M_KENALL_POSTNO7 ON M_KENALL (POSTNO7)",
    "CREATE INDEX IX_M_KENALL_KCODE ON M_KENALL (KCODE)",
    "CREATE INDEX IX_M_AK_TNCS ON M_AK (TNNO, CSNO)",
    "CREATE INDEX IX_M_AK_CSNO ON M_AK (CSNO)",
    "CREATE INDEX IX_M_AK_JCYM ON M_AK (JCYM)",
    "CREATE INDEX IX_T_AKES_D_AKNO ON T_AKES_D (AKNO)",
    "CREATE INDEX IX_T_AKES_D_CSNO ON T_AKES_D (CSNO)",
    "CREATE INDEX IX_T_AKESBR_AKNO ON T_AKESBR (AKNO)",
    "CREATE INDEX IX_T_AKESTMP_TNFLG ON T_AKESTMP (TNNO, FLG)",
    "CREATE INDEX IX_T_AKESTMP_KEY ON T_AKESTMP (TNNO, AKNO, AKESSEQ)",
    "CREATE INDEX IX_T_DR_DRYMD ON T_DR (DRYMD)",
    "CREATE INDEX IX_T_DR_CSNO ON T_DR (CSNO)",
    "CREATE INDEX IX_T_DR_AKNO ON T_DR (AKNO)",
    "CREATE INDEX IX_T_PROGRESS_YM ON T_PROGRESS (YM)",
    "CREATE INDEX IX_T_PROGRESS_J_YMD ON T_PROGRESS_J (YMD)",
    "CREATE INDEX IX_T_TNDVNM_DSPSEQ ON T_TNDVNM (TNNO, DSPSEQ)",
    "CREATE INDEX IX_T_AZC_SC_DSPSEQ ON T_AZC_SC (TNNO, DSPSEQ)",
    "CREATE INDEX IX_T_HAITA_EXTNNO ON T_HAITA (EXTNNO)",
};

const QLatin1String kCommentTag("PNX schema version ");

}  // namespace

namespace Schema {

QStringList createStatements() {
  QStringList out;
  for (const char* s : kTables) out << QString::fromUtf8(s);
  for (const char* s : kIndexes) out << QString::fromUtf8(s);
  return out;
}

// Rows that share the values of a new unique key, named for the refusal: "1 : 営業部, ...".
static QString duplicatesOf(Db& db, const QString& sql) {
  QStringList found;
  QSqlQuery q = db.exec(sql);
  while (q.next()) found << q.value(0).toString() + QStringLiteral(" : ") + q.value(1).toString();
  return found.join(QStringLiteral(", "));
}

QList<UpgradeStep> upgradeSteps() {
  return {
      // The progress figures read a month's deals by delivery date, and the undated ones by
      // their sales month.
      {2,
       {QStringLiteral("CREATE INDEX IX_M_AK_DLYMD ON M_AK (DLYMD)"),
        QStringLiteral("CREATE INDEX IX_M_AK_URYM ON M_AK (URYM)")},
       {}},
      // Department names are unique within their office, deleted departments included, so two
      // users adding one name at the same moment cannot both succeed.
      {3,
       {QStringLiteral("CREATE UNIQUE INDEX UQ_M_BM_NAME ON M_BM (BSNO, BMNAME)")},
       [](Db& db) {
         const QString found = duplicatesOf(
             db, QStringLiteral("SELECT BSNO, BMNAME FROM M_BM GROUP BY BSNO, BMNAME HAVING COUNT(*) > 1"));
         if (found.isEmpty()) return QString();
         return QStringLiteral("同じ事業所に同じ名前の部門があります（事業所No : 部門名 = %1）。"
                               "部門名を直してから更新してください。")
             .arg(found);
       }},
      // A purpose's name (one row per status) and the mark of its planned and done rows are
      // unique, deleted purposes included, so two users adding one name or mark at once
      // cannot both succeed; the cancelled rows all carry "×" and stay out of the mark's key.
      // Moving a purpose finds its schedule entries by row number.
      {4,
       {QStringLiteral("CREATE UNIQUE INDEX UQ_M_DV_NAME ON M_DV (DVNAME, STATUS)"),
        QStringLiteral("CREATE UNIQUE INDEX UQ_M_DV_MARK ON M_DV "
                       "COMPUTED BY (CASE WHEN STATUS IN (1, 2) THEN DVMARK || '^' || STATUS END)"),
        QStringLiteral("CREATE INDEX IX_T_DR_DVNO ON T_DR (DVNO)")},
       [](Db& db) {
         const QString names = duplicatesOf(
             db, QStringLiteral("SELECT DISTINCT DV.DVCTNO, DV.DVNAME FROM M_DV DV WHERE EXISTS (SELECT 1 FROM M_DV O "
                                "WHERE O.DVNAME = DV.DVNAME AND O.STATUS = DV.STATUS AND O.DVNO <> DV.DVNO) "
                                "ORDER BY 1, 2"));
         const QString marks = duplicatesOf(
             db, QStringLiteral("SELECT DISTINCT DV.DVMARK, DV.DVNAME FROM M_DV DV WHERE DV.STATUS IN (1, 2) AND "
                                "EXISTS (SELECT 1 FROM M_DV O WHERE O.DVMARK = DV.DVMARK AND O.STATUS = DV.STATUS "
                                "AND O.DVNO <> DV.DVNO) ORDER BY 1, 2"));
         if (names.isEmpty() && marks.isEmpty()) return QString();
         QString why;
         if (!names.isEmpty())
           why += QStringLiteral("同じ名前の分類があります（分類カテゴリNo : 分類名 = %1）。").arg(names);
         if (!marks.isEmpty())
           why += QStringLiteral("同じ記号の分類があります（分類記号 : 分類名 = %1）。").arg(marks);
         return why + QStringLiteral("分類名と分類記号を直してから更新してください。");
       }},
      // The login ignores the case of user IDs, so two IDs that differ only in case would
      // lock one of the users out.
      {5,
       {QStringLiteral("CREATE UNIQUE INDEX UQ_M_TN_USERID_UPPER ON M_TN COMPUTED BY (UPPER(USERID))")},
       [](Db& db) {
         const QString found = duplicatesOf(
             db, QStringLiteral("SELECT TNNO, USERID FROM M_TN WHERE UPPER(USERID) IN "
                                "(SELECT UPPER(USERID) FROM M_TN GROUP BY UPPER(USERID) HAVING COUNT(*) > 1) "
                                "ORDER BY UPPER(USERID), TNNO"));
         if (found.isEmpty()) return QString();
         return QStringLiteral("大文字と小文字の違いだけで同じになるユーザIDがあります（担当者No : ユーザID = %1）。"
                               "ユーザIDを直してから更新してください。")
             .arg(found);
       }},
      // A new deal and a new estimate document take MAX + 1 inside the deal save; Firebird reads
      // a maximum from a descending index only.
      {6,
       {QStringLiteral("CREATE DESCENDING INDEX IX_M_AK_AKNO_DESC ON M_AK (AKNO)"),
        QStringLiteral("CREATE DESCENDING INDEX IX_T_AKES_D_AKESNO_DESC ON T_AKES_D (AKESNO)")},
       {}},
      // The estimate sheet's unit list, most used first, counted as lines are written: grouping
      // the units of every stored line took seconds on a large database. The trigger keeps the
      // count in the writing transaction, whoever writes; a save that meets another user's
      // count of the same unit starts over as on any other clash.
      {7,
       {QStringLiteral("CREATE TABLE T_AKESBR_UNIT (UNIT VARCHAR(50) NOT NULL, SUU INTEGER NOT NULL,"
                       " CONSTRAINT PK_T_AKESBR_UNIT PRIMARY KEY (UNIT))"),
        QStringLiteral("INSERT INTO T_AKESBR_UNIT (UNIT, SUU)"
                       " SELECT UNIT, COUNT(*) FROM T_AKESBR WHERE UNIT <> '' GROUP BY UNIT"),
        QStringLiteral("CREATE TRIGGER T_AKESBR_UNIT_COUNT FOR T_AKESBR AFTER INSERT OR UPDATE OR DELETE AS\n"
                       "BEGIN\n"
                       "  IF (NOT INSERTING AND OLD.UNIT <> '') THEN\n"
                       "    UPDATE T_AKESBR_UNIT SET SUU = SUU - 1 WHERE UNIT = OLD.UNIT;\n"
                       "  IF (NOT DELETING AND NEW.UNIT <> '') THEN\n"
                       "  BEGIN\n"
                       "    UPDATE T_AKESBR_UNIT SET SUU = SUU + 1 WHERE UNIT = NEW.UNIT;\n"
                       "    IF (ROW_COUNT = 0) THEN INSERT INTO T_AKESBR_UNIT (UNIT, SUU) VALUES (NEW.UNIT, 1);\n"
                       "  END\n"
                       "END")},
       {}},
      // The dated actuals summed by staff member and month, for the progress figures of many
      // staff over two fiscal years: summing the dated rows took most of the screen's time.
      // Kept by a trigger in the writing transaction; SUU counts the month's dated rows, so a
      // month whose rows are all gone reads as no actual at all.
      {8,
       {QStringLiteral("CREATE TABLE T_PROGRESS_JM (TNNO INTEGER NOT NULL, YM VARCHAR(6) NOT NULL,"
                       " JISSEKI_U NUMERIC(18,4) NOT NULL, JISSEKI_A NUMERIC(18,4) NOT NULL, SUU INTEGER NOT NULL,"
                       " CONSTRAINT PK_T_PROGRESS_JM PRIMARY KEY (TNNO, YM))"),
        QStringLiteral("INSERT INTO T_PROGRESS_JM (TNNO, YM, JISSEKI_U, JISSEKI_A, SUU)"
                       " SELECT TNNO, LEFT(YMD, 6), SUM(JISSEKI_U), SUM(JISSEKI_A), COUNT(*) FROM T_PROGRESS_J"
                       " GROUP BY TNNO, LEFT(YMD, 6)"),
        // Without counted statistics the new key looks useless and every month row is scanned.
        QStringLiteral("SET STATISTICS INDEX PK_T_PROGRESS_JM"),
        QStringLiteral("CREATE TRIGGER T_PROGRESS_JM_SUM FOR T_PROGRESS_J AFTER INSERT OR UPDATE OR DELETE AS\n"
                       "BEGIN\n"
                       "  IF (NOT INSERTING) THEN\n"
                       "    UPDATE T_PROGRESS_JM SET JISSEKI_U = JISSEKI_U - OLD.JISSEKI_U,"
                       " JISSEKI_A = JISSEKI_A - OLD.JISSEKI_A, SUU = SUU - 1"
                       " WHERE TNNO = OLD.TNNO AND YM = LEFT(OLD.YMD, 6);\n"
                       "  IF (NOT DELETING) THEN\n"
                       "  BEGIN\n"
                       "    UPDATE T_PROGRESS_JM SET JISSEKI_U = JISSEKI_U + NEW.JISSEKI_U,"
                       " JISSEKI_A = JISSEKI_A + NEW.JISSEKI_A, SUU = SUU + 1"
                       " WHERE TNNO = NEW.TNNO AND YM = LEFT(NEW.YMD, 6);\n"
                       "    IF (ROW_COUNT = 0) THEN INSERT INTO T_PROGRESS_JM (TNNO, YM, JISSEKI_U, JISSEKI_A, SUU)"
                       " VALUES (NEW.TNNO, LEFT(NEW.YMD, 6), NEW.JISSEKI_U, NEW.JISSEKI_A, 1);\n"
                       "  END\n"
                       "END")},
       {}},
      // An edit lock names the run (session) that holds it, so that two logins of one user ID
      // are told apart: a release, a write's confirmation and a forced release compare it.
      // Rows from before read 0, which no run uses: leftovers of an ended run.
      {9, {QStringLiteral("ALTER TABLE T_HAITA ADD EXSESSION BIGINT DEFAULT 0 NOT NULL")}, {}},
      // A workbook's staged row carries the mark of its hand-over, so that the file's return
      // finds its own row wherever the row went and never takes another hand-over's row for
      // its own. Rows from before read Null: no run watches their files any more.
      {10, {QStringLiteral("ALTER TABLE T_AKESTMP ADD HANDNO BIGINT")}, {}},
  };
}

static QStringList tableNames() {
  QStringList names;
  for (const char* s : kTables) names << QString::fromLatin1(s).section(u' ', 2, 2);
  return names;
}

int version(Db& db) {
  const QVariant v = db.scalar(QStringLiteral("SELECT RDB$DESCRIPTION FROM RDB$DATABASE"));
  const QString text = QString::fromUtf8(v.toByteArray()).trimmed();
  if (!text.startsWith(kCommentTag)) return 0;
  return text.mid(kCommentTag.size()).toInt();
}

bool looksLikeOurs(Db& db) {
  const QStringList names = tableNames();
  QSqlQuery q = db.exec(QStringLiteral(
      "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG,0)=0"));
  QStringList found;
  while (q.next()) found << q.value(0).toString();
  for (const QString& n : names)
    if (!found.contains(n)) return false;
  return version(db) > 0;
}

static void setVersion(Db& db, int v) {
  // The comment is not a value from outside: the number is the program's own.
  db.exec(QStringLiteral("COMMENT ON DATABASE IS '%1%2'").arg(kCommentTag).arg(v));
}

void create(Db& db) {
  // DDL must be committed before the tables take rows, so each statement runs on its own.
  for (const QString& sql : createStatements()) db.exec(sql);
  setVersion(db, 1);
  upgrade(db);
}

int upgrade(Db& db) {
  const int from = version(db);
  int run = 0;
  for (const UpgradeStep& step : upgradeSteps()) {
    if (step.toVersion <= from) continue;
    if (step.refusal) {
      const QString why = step.refusal(db);
      if (!why.isEmpty()) throw DbError(why);
    }
    for (const QString& sql : step.statements) db.exec(sql);
    setVersion(db, step.toVersion);
    ++run;
  }
  return run;
}

QStringList shape(Db& db) {
  QStringList out;
  const auto collect = [&](const char* sql) {
    QSqlQuery q = db.exec(QString::fromLatin1(sql));
    while (q.next()) out << q.value(0).toString();
  };
  collect(
      "SELECT TRIM(rf.RDB$RELATION_NAME) || '.' || TRIM(rf.RDB$FIELD_NAME) || ' ' || f.RDB$FIELD_TYPE"
      " || ' ' || COALESCE(f.RDB$CHARACTER_LENGTH, f.RDB$FIELD_LENGTH) || ' ' || COALESCE(f.RDB$FIELD_SCALE, 0)"
      " || ' ' || COALESCE(rf.RDB$NULL_FLAG, 0)"
      " FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE"
      " JOIN RDB$RELATIONS r ON r.RDB$RELATION_NAME = rf.RDB$RELATION_NAME"
      " WHERE COALESCE(r.RDB$SYSTEM_FLAG, 0) = 0");
  // Indexes with their columns and whether they are active; those Firebird names itself
  // (RDB$...) are counted under their constraints below.
  collect(
      "SELECT 'INDEX ' || TRIM(i.RDB$INDEX_NAME) || ' ' || TRIM(i.RDB$RELATION_NAME) || ' '"
      " || COALESCE(i.RDB$UNIQUE_FLAG, 0) || ' ' || COALESCE(i.RDB$INDEX_TYPE, 0) || ' '"
      " || COALESCE(i.RDB$INDEX_INACTIVE, 0) || ' ' || COALESCE((SELECT LIST(TRIM(s.RDB$FIELD_NAME), ',')"
      " FROM RDB$INDEX_SEGMENTS s WHERE s.RDB$INDEX_NAME = i.RDB$INDEX_NAME), '')"
      " || ' ' || COALESCE(CAST(i.RDB$EXPRESSION_SOURCE AS VARCHAR(2000)), '')"
      " FROM RDB$INDICES i WHERE COALESCE(i.RDB$SYSTEM_FLAG, 0) = 0 AND i.RDB$INDEX_NAME NOT STARTING WITH 'RDB$'");
  // Keys by table, kind and columns; NOT NULL is a column's own flag above.
  collect(
      "SELECT 'CONSTRAINT ' || TRIM(c.RDB$RELATION_NAME) || ' ' || TRIM(c.RDB$CONSTRAINT_TYPE) || ' '"
      " || IIF(c.RDB$CONSTRAINT_NAME STARTING WITH 'INTEG_', '', TRIM(c.RDB$CONSTRAINT_NAME)) || ' '"
      " || COALESCE((SELECT LIST(TRIM(s.RDB$FIELD_NAME), ',') FROM RDB$INDEX_SEGMENTS s"
      " WHERE s.RDB$INDEX_NAME = c.RDB$INDEX_NAME), '')"
      " || ' ' || COALESCE((SELECT i.RDB$INDEX_INACTIVE FROM RDB$INDICES i WHERE i.RDB$INDEX_NAME = c.RDB$INDEX_NAME), 0)"
      " FROM RDB$RELATION_CONSTRAINTS c WHERE c.RDB$CONSTRAINT_TYPE <> 'NOT NULL'");
  collect(
      "SELECT 'GENERATOR ' || TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
  collect(
      "SELECT 'TRIGGER ' || TRIM(RDB$TRIGGER_NAME) || ' ' || COALESCE(TRIM(RDB$RELATION_NAME), '') || ' '"
      " || RDB$TRIGGER_TYPE || ' ' || COALESCE(RDB$TRIGGER_INACTIVE, 0)"
      " FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
  collect(
      "SELECT 'PROCEDURE ' || TRIM(RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
  out.sort();
  return out;
}

}  // namespace Schema
