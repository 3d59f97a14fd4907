/*
 * Edits one notes template (its name and its text of several lines) as a MasterEdit. The box holds
 * LF line breaks and storage holds CR LF; textForStore converts one way, and loadRecord and the
 * lists convert back. limitNotes cuts the text on each edit, so that the stored form fits
 * kTemplateTextMax characters. loadRecord records m_asRead, which remove passes to the store. save
 * inserts or updates, and remove deletes; each sets m_savedFtno, which keyText shows.
 */
#include "masters/frmFTEdit.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QTimer>

#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "core/TextUtil.h"
#include "masters/TemplateStore.h"
#include "platform/run/MessagePresenter.h"
#include "platform/text/LengthValidator.h"
#include "shell/TextRule.h"

frmFTEdit::frmFTEdit(RunContext& ctx, QWidget* parent)
    : MasterEdit(ctx, QStringLiteral("frmFTEdit"), QStringLiteral("様式編集画面"), QStringLiteral("様式編集"), kTemplateWord,
                 parent) {
  txtFTName = new QLineEdit(this);
  txtFTName->setObjectName(QStringLiteral("txtFTName"));
  txtFTName->setMaxLength(kTemplateNameMax);
  // The box is wide enough for twelve copies of the character QChar(0x3042), plus 12 pixels.
  txtFTName->setFixedWidth(txtFTName->fontMetrics().horizontalAdvance(QString(12, QChar(0x3042))) + 12);
  auto* notes = new NotesBox(this);
  notes->setLimit(kTemplateTextMax);
  txtNotes = notes;
  txtNotes->setObjectName(QStringLiteral("txtNotes"));
  txtNotes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  txtNotes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  txtNotes->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  txtNotes->setTabChangesFocus(true);
  txtNotes->setMinimumSize(420, 200);
  // The filter is used to select all the text when the box gains focus.
  txtNotes->installEventFilter(this);
  addField("lblFTName", QStringLiteral("様式名"), txtFTName, false);
  QLabel* lblFormat = addField("lblFormat", QStringLiteral("様式"), txtNotes);
  lblFormat->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  lblFormat->setContentsMargins(0, 4, 0, 0);
  finishLayout();
  // Every change to the text, typed or pasted, runs limitNotes.
  connect(txtNotes, &QPlainTextEdit::textChanged, this, &frmFTEdit::limitNotes);
}

// Used both for length checks and for saving, so both use the same form.
QString frmFTEdit::textForStore(const QString& boxText) {
  QString s = boxText;
  // Normalising to LF first keeps existing CR LF from becoming CR CR LF. Example: "a\r\nb" goes to
  // "a\nb" and then back to "a\r\nb"; a bare "a\nb" also ends as "a\r\nb".
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  s.replace(u'\n', QStringLiteral("\r\n"));
  return s;
}

void frmFTEdit::limitNotes() {
  // The column counts characters, a line break as CR LF two of them.
  const QString text = txtNotes->toPlainText();
  const auto chars = LengthValidator::Unit::Characters;
  // Text that already fits in its stored form is left alone, and so is the cursor.
  if (LengthValidator::length(textForStore(text), chars) <= kTemplateTextMax) return;
  QString cut;
  int stored = 0;
  for (int i = 0; i < text.size();) {
    // The next character's length in UTF-16 units, as LengthValidator counts one character, so a
    // cut never splits it.
    const int units = int(LengthValidator::left(text.mid(i, 2), 1, chars).size());
    // A line break costs two, as CR LF will. Example with a limit of 500: 499 characters followed
    // by a line break stops before the break, and 499 remain.
    const int width = text[i] == u'\n' ? 2 : 1;
    if (stored + width > kTemplateTextMax) break;
    stored += width;
    cut += text.mid(i, units);
    i += units;
  }
  // Without the blocker, setPlainText would emit textChanged and run this method again.
  const QSignalBlocker block(txtNotes);
  txtNotes->setPlainText(cut);
  txtNotes->moveCursor(QTextCursor::End);
}

bool frmFTEdit::eventFilter(QObject* watched, QEvent* event) {
  // The selection is deferred with a zero timer so it runs after the focus change has been
  // handled; the QPointer skips it if the box is gone.
  if (watched == txtNotes && event->type() == QEvent::FocusIn)
    QTimer::singleShot(0, txtNotes, [box = QPointer<QPlainTextEdit>(txtNotes)] {
      if (box) box->selectAll();
    });
  return MasterEdit::eventFilter(watched, event);
}

bool frmFTEdit::loadRecord() {
  try {
    TemplateStore store(m_ctx);
    const std::optional<TemplateRow> r = store.read(m_ftno);
    // A template that is not found loads nothing and returns false.
    if (!r) return false;
    // The record as read is what remove later passes to the store.
    m_asRead = store.asRead(m_ftno, r->ftname);
    txtFTName->setText(r->ftname);
    QString text = r->format;
    // Stored CR LF becomes LF so the box shows each line break once.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    txtNotes->setPlainText(text);
    // A text the box shows otherwise is named; it stays unless the user edits it. A bare line
    // feed shows as the line break it is, and is kept as stored all the same.
    const QString shown = textForStore(txtNotes->toPlainText());
    // The box's text and the stored text are compared only after both are put in stored form. Any
    // difference is added to m_unshown under the box's field name.
    if (shown != textForStore(text)) m_unshown.add(PNX_FieldName(this, txtNotes), r->format, shown);
    return PNX_ShowStoredDeleted(r->delFlg, m_unshown);
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, procedure("GetData"), e);
    return false;
  }
}

bool frmFTEdit::inputCheck() {
  // A name of only blanks is refused like an empty one, and focus returns to the name box.
  if (!PNX_IsBlank(txtFTName->text())) return true;
  PNX_MsgBox(m_ctx, QStringLiteral("様式名が入力されていません。"), MsgStyle::Warning, QStringLiteral("警告"));
  txtFTName->setFocus();
  return false;
}

ColumnValues frmFTEdit::boxColumns() const {
  // The notes go into the columns in stored form, so an unedited text compares equal to what was
  // read.
  return TemplateStore::columns(txtFTName->text(), textForStore(txtNotes->toPlainText()));
}

void frmFTEdit::save(bool adding) {
  TemplateStore store(m_ctx);
  if (adding) {
    // The store gives the new template's number, which keyText then shows.
    m_savedFtno = store.insert(txtFTName->text(), textForStore(txtNotes->toPlainText()));
  } else {
    // The update takes m_edit, the base class's record of what was read.
    store.update(m_ftno, boxColumns(), m_edit);
    m_savedFtno = m_ftno;
  }
}

void frmFTEdit::remove() {
  // The delete takes the record as read in loadRecord.
  TemplateStore(m_ctx).remove(m_ftno, m_asRead);
  m_savedFtno = m_ftno;
}

QString frmFTEdit::keyText() const { return QStringLiteral(" 様式No : ") + QString::number(m_savedFtno); }

// A number of 0 puts the editor back into add mode.
void frmFTEdit::resetKeys() { m_ftno = 0; }
