/*
 * Turns a page and field into names for messages: the page's catalogue title with its copy number,
 * and the field's label read from the copy's layout file. FieldLabel streams the layout's XML and
 * keeps a stack of open widgets. A widget's tooltip and tag properties are filled in as they are
 * read. The answer comes from the first widget to close whose tag's last three digits name the
 * field.
 */
#include "display/field_labels.h"

#include "answers/page_tables.h"

#include <QFile>
#include <QXmlStreamReader>
#include <vector>

namespace tlw::gui {

QString PageName(int page, int copy) {
    if (page == 1) return "General Information";
    const PageInfo& info = PageCatalogue(page);
    QString name = QString::fromUtf8(info.formAndPage.data(), static_cast<int>(info.formAndPage.size()));
    if (name.isEmpty()) name = QString("page %1").arg(page);
    // Copies are counted from 0 in the store and from 1 on screen, so copy 0 of a multi-copy page
    // reads ", copy 1".
    if (info.kind != CopyKind::Single) name += QString(", copy %1").arg(copy + 1);
    return name;
}

QString FieldLabel(const QString& psfFolder, int page, int copy, int field) {
    const int layout = LayoutPageOf(page, copy);
    QString folder = psfFolder;
    if (!folder.endsWith('/')) folder += '/';
    QFile file(folder + QString("page%1.ui").arg(layout));
    const QString fallback = QString("field %1").arg(field);
    if (!file.open(QIODevice::ReadOnly)) return fallback;
    // Walk the widgets; each keeps its class, name, tooltip and tag until it closes.
    struct Open {
        QString cls, name, tip;
        int tag = -1;
    };
    std::vector<Open> stack;
    QXmlStreamReader xml(&file);
    QString property;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("widget")) {
                stack.push_back({xml.attributes().value("class").toString(), xml.attributes().value("name").toString(), {}, -1});
            } else if (xml.name() == QLatin1String("property")) {
                property = xml.attributes().value("name").toString();
            } else if (!stack.empty() && (xml.name() == QLatin1String("string") || xml.name() == QLatin1String("number"))) {
                const QString text = xml.readElementText();
                if (property == "toolTip") stack.back().tip = text;
                else if (property == "tag") stack.back().tag = text.toInt();
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("widget")) {
            const Open w = stack.back();
            stack.pop_back();
            // Labels show calculated text; a tag of 0 binds nothing except on a check box.
            if (w.tag < 0 || w.cls == "QLabel" || (w.tag == 0 && w.cls != "QCheckBox")) continue;
            // The thousands carry an edit's kind, so tags 2012 and 12 both match field 12. Inner
            // widgets close before their parent, so the innermost match is the one returned.
            if (w.tag % 1000 != field) continue;
            return !w.tip.isEmpty() ? w.tip : w.name;
        }
    }
    return fallback;
}

} // namespace tlw::gui
