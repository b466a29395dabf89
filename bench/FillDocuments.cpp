/*
 * Generates the templates to fill and measures the programs that fill them. writeDocument lets
 * body decide which paragraph holds which fields, has Generator write the paragraphs as raw
 * WordprocessingML, and hands the result to DocxBuilder with a header, a footer and a media part.
 * Seeds are fixed, and Generator's random state and anchor counter run through the whole document,
 * so the order of its calls decides the output. Field values and forms are computed from the field
 * number alone. runProgram starts a child with its output on a pipe, drains the pipe, then reaps
 * the child for its time and memory.
 */
#include "FillDocuments.h"

#include "docx/DocxBuilder.h"

#include <chrono>
#include <cstdio>
#include <map>
#include <random>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using vormid::engine::DocxBuilder;

// The header repeats fields 1 and 2, so it changes along with the body; the footer holds no field
// and is left out.
const std::vector<std::string> kChangedParts = {"word/document.xml", "word/header1.xml"};

namespace {

const char* const kWords[] = {"договор", "сторона", "обязуется", "передать", "в", "собственность", "покупателю",
    "товар", "а", "покупатель", "принять", "и", "оплатить", "его", "на", "условиях", "настоящего", "Договора",
    "стоимость", "составляет", "рублей", "включая", "НДС", "срок", "поставки", "не", "позднее", "дней", "с",
    "момента", "подписания", "акта", "приёма-передачи", "ответственность", "сторон", "the", "parties", "agree",
    "Москва", "2024", "г.", "№", "(далее", "—", "«Товар»)", "порядок", "расчётов", "банковским", "переводом"};

// Deterministic text that reads like a contract: 300-1200 characters per paragraph in 1-4
// runs of different formatting (or a short sentence), as Word stores edited text.
class Generator
{
public:
    // Only the opening and closing text differ between spellings: field 7 becomes <q7>, {f7} or
    // {d.f7}. Forms exist only in the anchor spelling, so the flag is dropped for the other two.
    Generator(FieldSpelling spelling, bool shortParagraphs, bool forms = false)
        : m_open(spelling == FieldSpelling::Anchors ? "<q" : spelling == FieldSpelling::Tags ? "{f" : "{d.f")
        , m_close(spelling == FieldSpelling::Anchors ? ">" : "}")
        , m_short(shortParagraphs)
        , m_forms(forms && spelling == FieldSpelling::Anchors)
    {
    }

    std::string words(int count)
    {
        std::string text;
        for (int i = 0; i < count; ++i) {
            if (i)
                text += ' ';
            text += kWords[m_random() % std::size(kWords)];
        }
        return text;
    }

    std::string runProperties()
    {
        // One run in five is bold, one in five italic and the other three plain, so neighbouring
        // runs often differ in formatting.
        switch (m_random() % 5) {
        case 0: return "<w:rFonts w:ascii=\"Times New Roman\" w:hAnsi=\"Times New Roman\"/><w:b/><w:sz w:val=\"24\"/>";
        case 1: return "<w:rFonts w:ascii=\"Times New Roman\" w:hAnsi=\"Times New Roman\"/><w:i/><w:sz w:val=\"24\"/>";
        default: return "<w:rFonts w:ascii=\"Times New Roman\" w:hAnsi=\"Times New Roman\"/><w:sz w:val=\"24\"/>";
        }
    }

    std::string run(const std::string& text, const std::string& properties)
    {
        // Eight hexadecimal digits and the terminating zero.
        char rsid[9];
        std::snprintf(rsid, sizeof rsid, "%08X", static_cast<unsigned>(m_random()));
        return "<w:r w:rsidRPr=\"" + std::string(rsid) + "\"><w:rPr>" + properties + "</w:rPr><w:t xml:space=\"preserve\">"
               + DocxBuilder::escape(text) + "</w:t></w:r>";
    }
    std::string run(const std::string& text) { return run(text, runProperties()); }
    static std::string plainRun(const std::string& text)
    {
        return "<w:r><w:t xml:space=\"preserve\">" + DocxBuilder::escape(text) + "</w:t></w:r>";
    }

    // An anchor; every third one stored over three runs, the middle one bold, as Word keeps
    // an anchor that was typed in pieces.
    std::string anchor(int k)
    {
        const std::string& open = m_open;
        const std::string& close = m_close;
        const std::string number = std::to_string(k) + (m_forms ? ":" + formOf(k) : std::string());
        // The counter runs on across paragraphs, and the short paragraphs use it too, so anchors
        // 3, 6, 9 and so on of the document are split wherever they fall. No single run then holds
        // the whole anchor, and a filler must join the text of several runs to recognise it.
        if (++m_anchors % 3 == 0) {
            const std::string plain = "<w:rFonts w:ascii=\"Times New Roman\" w:hAnsi=\"Times New Roman\"/><w:sz w:val=\"24\"/>";
            const std::string bold = "<w:rFonts w:ascii=\"Times New Roman\" w:hAnsi=\"Times New Roman\"/><w:b/><w:sz w:val=\"24\"/>";
            return run(open, plain) + run(number, bold) + run(close, plain);
        }
        return run(open + number + close);
    }

    std::string paragraph(const std::vector<int>& anchors)
    {
        std::string xml = "<w:p w:rsidR=\"00A1B2C3\" w:rsidRDefault=\"00D4E5F6\"><w:pPr><w:spacing w:after=\"120\"/><w:jc w:val=\"both\"/></w:pPr>";
        if (m_short) {
            // A sentence in runs as plain as they come: no properties but a bold digit, no ids.
            std::string plain = "<w:p>" + plainRun(words(3 + static_cast<int>(m_random() % 5)) + " ");
            for (const int k : anchors) {
                const std::string number = std::to_string(k);
                if (++m_anchors % 3 == 0)
                    plain += plainRun(m_open) + "<w:r><w:rPr><w:b/></w:rPr><w:t>" + number + "</w:t></w:r>"
                             + plainRun(m_close);
                else
                    plain += plainRun(m_open + number + m_close);
            }
            return plain + plainRun(".") + "</w:p>";
        }
        // One to four runs of 12 to 36 words each.
        const int runs = 1 + static_cast<int>(m_random() % 4);
        for (int i = 0; i < runs; ++i) {
            xml += run(words(12 + static_cast<int>(m_random() % 25)) + " ");
            // One anchor follows each run while there are any left, which spreads them through the
            // text.
            if (i < static_cast<int>(anchors.size()))
                xml += anchor(anchors[static_cast<std::size_t>(i)]);
        }
        // Anchors beyond the number of runs go at the end: with 2 runs and 5 anchors, two stand
        // after the runs and three follow here. Without this loop they would be lost.
        for (std::size_t i = static_cast<std::size_t>(runs); i < anchors.size(); ++i)
            xml += anchor(anchors[i]);
        return xml + "</w:p>";
    }

private:
    std::string m_open;
    std::string m_close;
    bool m_short;
    bool m_forms;
    std::mt19937 m_random{2024};
    int m_anchors = 0;
};

std::string body(const DocumentShape& shape, FieldSpelling tags)
{
    int planned = shape.paragraphs;
    if (planned == 0) {
        // As many paragraphs as the size asks for, found by writing them once.
        Generator sizing(tags, shape.shortParagraphs);
        // Stops at the first paragraph that brings the total to targetBytes. Here planned serves
        // as the paragraph index, so the field chosen is the one that the placement below gives
        // the same paragraph.
        for (std::size_t bytes = 0; bytes < shape.targetBytes; ++planned)
            bytes += sizing.paragraph(shape.occurrences == 0 ? std::vector<int>{1 + planned % shape.anchors} : std::vector<int>{}).size();
    }
    // A new generator starts from the same seed, so the text begins again from the first paragraph
    // instead of carrying on where the sizing ended.
    Generator generator(tags, shape.shortParagraphs, shape.forms);
    // Placement has its own random sequence, so it takes no draws from the text.
    std::mt19937 placement(99);
    std::map<int, std::vector<int>> anchorsAt; // paragraph index -> anchors it holds
    // With 50 anchors, paragraph 0 holds field 1, paragraph 49 field 50 and paragraph 50 field 1
    // again.
    if (shape.occurrences == 0) {
        for (int p = 0; p < planned; ++p)
            anchorsAt[p].push_back(1 + p % shape.anchors);
    } else {
        // A field can land in the same paragraph more than once, and each occurrence is kept. The
        // modulo needs at least one paragraph.
        for (int k = 1; k <= shape.anchors; ++k) {
            for (int n = 0; n < shape.occurrences; ++n)
                anchorsAt[static_cast<int>(placement() % static_cast<unsigned>(planned))].push_back(k);
        }
    }
    std::string xml;
    for (int p = 0; p < planned; ++p) {
        const auto found = anchorsAt.find(p);
        xml += generator.paragraph(found == anchorsAt.end() ? std::vector<int>{} : found->second);
    }
    return xml;
}

std::string noise(std::size_t size)
{
    // Random bytes hardly deflate, much like the already compressed data of a real picture, so the
    // part keeps its weight in the package.
    std::mt19937 random(5);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

double milliseconds(const timeval& time)
{
    return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_usec) / 1e3;
}

} // namespace

std::size_t writeDocument(const DocumentShape& shape, FieldSpelling spelling, const std::filesystem::path& path)
{
    DocxBuilder builder;
    builder.bodyXml(body(shape, spelling));
    builder.header(spelling == FieldSpelling::Anchors
                       ? (shape.forms ? "Договор № <q1:" + formOf(1) + "> от <q2:" + formOf(2) + ">" : "Договор № <q1> от <q2>")
                   : spelling == FieldSpelling::Tags ? "Договор № {f1} от {f2}"
                                                     : "Договор № {d.f1} от {d.f2}");
    builder.footer("Страница");
    builder.part("word/media/image1.png", noise(150000), "image/png");
    builder.save(path);
    // The length of the XML itself, not of the compressed file on disk.
    return builder.documentXml().size();
}

std::string fieldValue(int k)
{
    return "Значение поля №" + std::to_string(k);
}

std::string formOf(int k)
{
    static const char* const forms[] = {"сумма прописью", "родительный", "дата полностью", "число"};
    // The index is k % 4, so field 1 takes the second form and field 4 the first. k must not be
    // negative.
    return forms[k % 4];
}

std::string formValue(int k)
{
    static const char* const names[] = {"Иванов Иван Иванович", "Петрова Мария Сергеевна", "Сидоренко Олег Павлович"};
    // Switches on the same k % 4 as formOf, so the value always suits the form; a change to one
    // needs the same change in the other.
    switch (k % 4) {
    case 0:
        return std::to_string(k * 1234) + ",50";
    case 1:
        return names[k % 3];
    case 2:
        // The day runs from 1 to 28 and is padded to two digits: k = 6 gives 07, k = 10 gives 11.
        return (k % 28 < 9 ? "0" : "") + std::to_string(k % 28 + 1) + ".03.2026";
    default:
        return std::to_string(k * 98765);
    }
}

Run runProgram(const std::vector<std::string>& args, std::string* output)
{
    Run run;
    std::vector<char*> argv;
    // The pointers lead into the strings of args, which outlive the spawn. args needs at least the
    // program's name, since argv[0] is what gets started.
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    // The pipe is made even when the caller wants no output, so the child's text never mixes with
    // the benchmark's own.
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    // The clock starts before the spawn and stops after the reaping, so wall time includes the
    // program's start-up and exit.
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its copy of the write end, or the read loop below would never see
    // the end of the output.
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return run;
    }
    char buffer[4096];
    // Reads on even without an output string: a child whose pipe is full would block and never
    // exit. For the same reason the wait comes after the loop.
    for (ssize_t got; (got = read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
        if (output)
            output->append(buffer, static_cast<std::size_t>(got));
    }
    close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    // Gives the usage of this one child, where getrusage with RUSAGE_CHILDREN would add up all
    // those reaped so far.
    wait4(pid, &status, 0, &usage);
    run.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    run.cpuMs = milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime);
    run.maxRssKb = usage.ru_maxrss;
    // A program ended by a signal has no exit status and reports -1, like one that did not start.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}
