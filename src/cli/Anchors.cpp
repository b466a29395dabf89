// vormid-cli anchors FILE.docx: "<qK>", a tab and the number of occurrences, one line per
// anchor number found, in increasing K; then "неверный якорь", a tab, the text as written, a
// tab and where it stands, one line per broken spelling. No working folder is needed.

#include "cli/Command.h"
#include "cli/Convert.h"
#include "docx/AnchorScan.h"
#include "docx/WordApplication.h"
#include "templates/AnchorReport.h"

namespace vormid::cli {

namespace {

class Anchors final : public Command
{
public:
    Anchors()
    {
        name = QStringLiteral("anchors");
        summary = QStringLiteral("показать якоря <qK> документа и сколько раз каждый встречается");
        description = QStringLiteral(
            "Для каждого номера K, чей якорь <qK> есть в тексте документа (включая колонтитулы,\n"
            "сноски и надписи), печатает строку «<qK>», табуляцию и число вхождений, по возрастанию K;\n"
            "якоря с формой (<qK:сумма прописью>) считаются с ним.\n"
            "Затем для каждого написания, похожего на якорь, но неверного (<q 3>, <q03>, q3>, <q3 ...),\n"
            "которое заполнено не будет: «неверный якорь», табуляция, текст как написан, табуляция,\n"
            "где он стоит (основной текст, верхний колонтитул, нижний колонтитул, сноска, концевая\n"
            "сноска, надпись); у якоря с неизвестной формой (<q3:прописю>) ещё табуляция и\n"
            "«неизвестная форма».");
        arguments = {{QStringLiteral("ДОКУМЕНТ.docx")}};
    }

    bool needsApplication(const Invocation&) const override { return false; }

    int execute(Run& run) const override
    {
        requireWordDocument(run.invocation.arguments.at(0));
        const engine::AnchorScan scan = templates::scanDocument(run.invocation.arguments.at(0));
        for (const auto& [number, count] : scan.counts())
            run.out << QString::fromStdString(engine::anchorText(number)) << '\t' << count << '\n';
        for (const engine::AnchorScan::Broken& broken : scan.broken()) {
            run.out << QStringLiteral("неверный якорь\t") << QString::fromStdString(broken.text) << '\t'
                    << QString::fromUtf8(engine::storyName(broken.story));
            if (!broken.reason.empty())
                run.out << '\t' << QString::fromStdString(broken.reason);
            run.out << '\n';
        }
        return 0;
    }
};

} // namespace

const Command& anchorsCommand()
{
    static const Anchors command;
    return command;
}

} // namespace vormid::cli
