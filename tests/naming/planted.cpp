// The naming check's proof that its rules bite: one name that breaks each rule, each on a line
// marked "flagged", beside names that keep the rules or that the design gives, which must pass.
// Read by tests/naming/check.sh alone; never built.

// Types.
class GoodClass
{
};
class bad_class // flagged
{
};
struct badStruct // flagged
{
};
struct touch_event
{
    int x; // a plain record's public field: not checked
};
typedef int bad_typedef; // flagged
using BadAlias_t = int;  // flagged
typedef int GoodTypedef;

// Codes.
enum GoodCodes
{
    GoodCode,
    bad_code, // flagged
};
enum class GoodKind
{
    First,
    second, // flagged
};

// Methods and members.
class Holder
{
public:
    void GoodMethod();
    void badMethod(); // flagged
    void addChild();  // designed
    void begin();     // the container protocol
    static Holder* I; // designed
    static int mGoodShared;
    static int sBadShared; // flagged
    static const int kGoodConstant = 1;
    static const int Zero = 0;        // designed
    static const int BadConstant = 2; // flagged
    int looseField;                   // public: not checked

protected:
    int mGoodProtected;
    int badProtected; // flagged

private:
    int mGoodPrivate;
    int mbad_private; // flagged
    int sWrongPrefix; // flagged
};

// Free functions.
void GoodFunction();
void drawbatch_Begin();
void frameratelimiter_start();     // designed
void frameratelimiter_delay_for(); // flagged
void badFunction();                // flagged
void Module_Verb();                // flagged

// Variables and constants at file scope.
namespace
{
int sGoodFilePrivate = 0;
int mBadFilePrivate = 0; // flagged
const int kGoodConstant = 1;
const int badConstant = 2; // flagged
constexpr int kGoodConstexpr = 3;
constexpr int BadConstexpr = 4; // flagged
} // namespace
static int sGoodStatic = 0;
static int badStatic = 0;  // flagged
bool mRunning = false;     // designed
bool mNotDesigned = false; // flagged
