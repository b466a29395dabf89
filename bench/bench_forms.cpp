// Forms of a value (bench/README.md): each form applied to one value at a time, parsed once
// as the engine parses an anchor's form once; and what parsing a form costs.

#include "forms/ValueForm.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// One benchmark: a form and the values it is applied to in turn. The label is kept apart from the
// form because one form can appear twice, as "родительный" does for names and for job titles.
struct Case
{
    const char* name;
    const char* form;
    // Must not be empty: BM_Form indexes it and takes a remainder by its size.
    std::vector<std::string> values;
};

// 64 amounts with a decimal comma, the same in every run because the starting number is fixed.
std::vector<std::string> amounts()
{
    std::vector<std::string> values;
    unsigned long long n = 123456789;
    for (int i = 0; i < 64; ++i) {
        // The unsigned product wraps modulo 2^64 by definition; the remainder then keeps n below
        // 10^14, so the whole part has at most twelve digits.
        n = (n * 6364136223846793005ull + 1442695040888963407ull) % 100000000000000ull;
        // Adding 10 to a remainder of 0 to 89 gives 10 to 99, two digits without padding: a
        // remainder of 5 is written ",15".
        values.push_back(std::to_string(n / 100) + "," + std::to_string(10 + n % 90));
    }
    return values;
}

std::vector<std::string> wholeNumbers()
{
    std::vector<std::string> values;
    for (const std::string& amount : amounts())
        values.push_back(amount.substr(0, amount.find(',')));
    return values;
}

// Days stop at 28, so each date exists in its month. No zeros are padded: i = 0 gives "1.1.1990",
// i = 63 gives "8.4.2053".
std::vector<std::string> dates()
{
    std::vector<std::string> values;
    for (int i = 0; i < 64; ++i)
        values.push_back(std::to_string(1 + i % 28) + "." + std::to_string(1 + i % 12) + "." + std::to_string(1990 + i));
    return values;
}

const std::vector<std::string> kNames{
    "Иванов Иван Иванович",        "Петрова Мария Сергеевна",         "Достоевский Фёдор Михайлович",
    "Толстая Софья Андреевна",     "Шевченко Тарас Григорьевич",      "Римская-Корсакова Надежда Николаевна",
    "Смирнов Никита Ильич",        "Кузнецова Любовь Павловна",       "Мамедов Рашид Гейдар оглы",
    "Орлов Пётр Андреевич",        "Черных Ольга Ивановна",           "Сидоров Павел"};

const std::vector<std::string> kTitles{"генеральный директор", "главный бухгалтер", "председатель правления",
                                       "исполняющий обязанности генерального директора",
                                       "заместитель генерального директора по финансам", "ведущий специалист"};

void BM_Form(benchmark::State& state, const Case& c)
{
    // Parsed before the timed loop, so that only applying the form is measured.
    const std::optional<vormid::forms::Form> form = vormid::forms::parseForm(c.form);
    if (!form) {
        state.SkipWithError("unknown form");
        return;
    }
    std::size_t i = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const vormid::forms::FormResult result = form->apply(c.values[i]);
        bytes += result.text.size();
        benchmark::DoNotOptimize(result);
        // Wraps to the first value after the last, as the library chooses the number of
        // iterations.
        i = (i + 1) % c.values.size();
    }
    state.SetItemsProcessed(state.iterations());
    // Output bytes averaged over the iterations, to set the time against the length of the text
    // produced.
    state.counters["bytes/value"] = benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations()));
}

void BM_ParseForm(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(vormid::forms::parseForm("Родительный  инициалы спереди"));
}
BENCHMARK(BM_ParseForm);

const std::vector<Case>& cases()
{
    static const std::vector<Case> all{
        {"число", "число", amounts()},
        {"прописью", "прописью", wholeNumbers()},
        {"сумма", "сумма", amounts()},
        {"сумма прописью", "сумма прописью", amounts()},
        {"Сумма прописью", "Сумма прописью", amounts()},
        {"дата", "дата", dates()},
        {"дата полностью", "дата полностью", dates()},
        {"родительный (ФИО)", "родительный", kNames},
        {"творительный (ФИО)", "творительный", kNames},
        {"родительный (должность)", "родительный", kTitles},
        {"инициалы", "инициалы", kNames},
        {"дательный инициалы спереди", "дательный инициалы спереди", kNames},
    };
    return all;
}

// The initializer registers the cases before main starts. It has to stay below kNames and kTitles,
// which cases() copies: within a file such objects are initialized in order of definition.
const int kRegistered = [] {
    for (const Case& c : cases())
        benchmark::RegisterBenchmark((std::string("BM_Form/") + c.name).c_str(), BM_Form, c);
    return 0;
}();

} // namespace

BENCHMARK_MAIN();
