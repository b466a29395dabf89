#include "app/Startup.h"
#include "app/TForm1.h"
#include "app/VormidApplication.h"
#include "generation/TForm3.h"
#include "registration/TForm2.h"

int main(int argc, char* argv[])
{
    vormid::ui::VormidApplication app(argc, argv);
    vormid::ui::setUpApplication(app);

    // The windows are created in this order and live for the whole run; the database and
    // the settings files are those of the working directory.
    vormid::TForm1 form1(QStringLiteral("."));
    // The registration window (TForm2) and the filling window (TForm3) are created here,
    // after Form1, and handed to it.
    vormid::TForm2 form2(form1);
    vormid::TForm3 form3(form1);
    form1.setForms(&form2, &form3);

    form1.show();
    return app.exec();
}
