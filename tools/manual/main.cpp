// Renders a user's manual from its Markdown text and the pictures of the
// program's windows into a PDF:
//   velmora_manual MANUAL.md PICTURES OUT.pdf
// A picture is named in the text as ![what it shows](file.png) and looked
// for in PICTURES. A line "<!-- include: FILE -->" stands for the text of
// FILE (beside the manual), so the programs share their common chapters;
// in an included chapter "{program}" stands for the manual's own name in
// small letters, the prefix of its program's pictures. Pictures wider than the text are scaled down to it. The
// PDF is written to a temporary name and renamed into place; a picture the
// text names but the folder lacks fails the run.
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QDir>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextTable>
#include <cstdio>

namespace {

// Text width and height of an A4 page in the document's units (pixels at
// 96 dots an inch) inside the 2 cm margins that printing keeps.
constexpr qreal PictureWidth = 580;
constexpr qreal PictureHeight = 780;

// The text with its include lines replaced; empty with why set when an
// included file cannot be read.
QString expandIncludes(const QString& text, const QDir& folder, const QString& program, QString& why, int depth = 0)
{
    static const QRegularExpression include(QStringLiteral("^<!-- include: (\\S+) -->$"), QRegularExpression::MultilineOption);
    QString out;
    qsizetype last = 0;
    for (auto it = include.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out += text.mid(last, m.capturedStart() - last);
        last = m.capturedEnd();
        QFile part(folder.filePath(m.captured(1)));
        if (depth > 4 || !part.open(QIODevice::ReadOnly)) {
            why = part.fileName() + QStringLiteral(": ") + (depth > 4 ? QStringLiteral("included too deep") : part.errorString());
            return QString();
        }
        QString chapter = QString::fromUtf8(part.readAll());
        chapter.replace(QStringLiteral("{program}"), program);
        out += expandIncludes(chapter, QFileInfo(part.fileName()).dir(), program, why, depth + 1);
        if (!why.isEmpty())
            return QString();
    }
    return out + text.mid(last);
}

QString firstHeading(const QString& markdown)
{
    static const QRegularExpression heading(QStringLiteral("^#\\s+(.+)$"), QRegularExpression::MultilineOption);
    const auto m = heading.match(markdown);
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

// Loads every picture the document names and gives it its printed size.
// Gives the names of the pictures that could not be loaded.
QStringList placePictures(QTextDocument& doc, const QDir& pictures)
{
    QStringList missing;
    QTextCursor cursor(&doc);
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || !fragment.charFormat().isImageFormat())
                continue;
            QTextImageFormat format = fragment.charFormat().toImageFormat();
            const QString name = format.name();
            const QImage image(pictures.filePath(name));
            if (image.isNull()) {
                missing << name;
                continue;
            }
            doc.addResource(QTextDocument::ImageResource, QUrl(name), image);
            const qreal scale = qMin(1.0, qMin(PictureWidth / image.width(), PictureHeight / image.height()));
            format.setWidth(image.width() * scale);
            format.setHeight(image.height() * scale);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(format);
        }
    }
    return missing;
}

// Tables with thin rules and room around the text.
void styleTables(QTextDocument& doc)
{
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        QTextCursor cursor(block);
        QTextTable* table = cursor.currentTable();
        if (!table)
            continue;
        QTextTableFormat format = table->format();
        if (format.cellPadding() == 4)
            continue;
        format.setBorder(0.5);
        format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        format.setBorderCollapse(true);
        format.setCellSpacing(0);
        format.setCellPadding(4);
        format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        table->setFormat(format);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // A build has no session: a private runtime folder keeps Qt quiet.
    QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    QGuiApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: velmora_manual MANUAL.md PICTURES OUT.pdf\n");
        return 2;
    }
    const QString source = QString::fromLocal8Bit(argv[1]);
    const QDir pictures(QString::fromLocal8Bit(argv[2]));
    const QString out = QString::fromLocal8Bit(argv[3]);

    QFile file(source);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(source), qPrintable(file.errorString()));
        return 1;
    }
    QString why;
    const QString markdown = expandIncludes(QString::fromUtf8(file.readAll()), QFileInfo(source).dir(),
        QFileInfo(source).completeBaseName().toLower(), why);
    if (!why.isEmpty()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(source), qPrintable(why));
        return 1;
    }

    QTextDocument doc;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(10);
    doc.setDefaultFont(font);
    doc.setMarkdown(markdown, QTextDocument::MarkdownDialectGitHub);
    styleTables(doc);
    const QStringList missing = placePictures(doc, pictures);
    if (!missing.isEmpty()) {
        std::fprintf(stderr, "%s: pictures not found in %s: %s\n", qPrintable(source), qPrintable(pictures.path()),
            qPrintable(missing.join(QStringLiteral(", "))));
        return 1;
    }

    QSaveFile pdf(out);
    if (!pdf.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(out), qPrintable(pdf.errorString()));
        return 1;
    }
    {
        QPdfWriter writer(&pdf);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        writer.setResolution(300);
        writer.setTitle(firstHeading(markdown));
        writer.setCreator(QStringLiteral("Velmora"));
        doc.print(&writer);
    }
    if (!pdf.commit()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(out), qPrintable(pdf.errorString()));
        return 1;
    }
    std::printf("wrote %s\n", qPrintable(out));
    return 0;
}
