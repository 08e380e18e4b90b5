// The sample cache and its counted handles, over a recording back end that needs no mixer.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "audio/sound.h"
#include "quietsound.h"

namespace
{
// A decoded sample of the recording back end; reports its own deletion.
class RecordedSample : public SoundSample
{
public:
    // The sample keeps only a pointer to the list and writes to it when destroyed, so the list
    // must outlive the sample.
    RecordedSample(SoundSystem* system, std::string name, std::vector<std::string>* deleted)
        : SoundSample(system, name), mDeleted(deleted)
    {
    }
    // Appends rather than sets a flag, so a sample deleted twice or too early shows up in a test's
    // comparison of the list.
    ~RecordedSample() override { mDeleted->push_back(mName); }

private:
    std::vector<std::string>* mDeleted; // not owned
};

// Decodes every name except those in mUndecodable, and records what it is asked to play.
class RecordingSoundSystem : public vktest::QuietSoundSystem
{
public:
    // Stores the bare pointer without taking a count, so an entry may be compared with a handle
    // only while that handle keeps the sample alive.
    void Play(SoundSample* sample) override { mPlayed.push_back(sample); }
    // Called by LoadSample when the name is not cached. The request is noted before the check for
    // undecodable names, so failed decodes are counted too and a cache hit shows as no new entry.
    SoundSample* LoadSampleFromFile(std::string name) override
    {
        mDecodeRequests.push_back(name);
        if (mUndecodable.count(name) != 0)
            return nullptr;
        return new RecordedSample(this, name, &mDeleted);
    }

    // Has to be filled before the load it should affect, since it is looked up at decode time.
    std::set<std::string> mUndecodable;
    std::vector<std::string> mDecodeRequests;
    std::vector<std::string> mDeleted;
    std::vector<SoundSample*> mPlayed; // not owned
};
} // namespace

TEST(SoundCache, SameNameTwiceSharesOneSampleUntilTheLastRelease)
{
    // Declared before the handles in each test, so it is destroyed after them and their last
    // releases still find it.
    RecordingSoundSystem system;
    {
        SoundSampleRef first = system.LoadSample("door.wav");
        {
            SoundSampleRef second = system.LoadSample("door.wav");
            EXPECT_EQ(*first, *second);
            EXPECT_EQ(system.GetSampleCount("door.wav"), 2);
            // Two loads but one decode: the second was served from the cache and only raised the
            // count from 1 to 2.
            EXPECT_EQ(system.mDecodeRequests, std::vector<std::string>{"door.wav"});
        }
        EXPECT_EQ(system.GetSampleCount("door.wav"), 1);
        EXPECT_TRUE(system.mDeleted.empty());
    }
    // The count went 2, 1, 0 as the scopes closed, and only the step to 0 deleted the sample.
    EXPECT_EQ(system.GetSampleCount("door.wav"), 0);
    EXPECT_EQ(system.mDeleted, std::vector<std::string>{"door.wav"});

    // Gone from the cache, so the next load decodes the file again.
    SoundSampleRef again = system.LoadSample("door.wav");
    EXPECT_EQ(system.mDecodeRequests.size(), 2u);
}

TEST(SoundCache, UndecodableFileGetsACachedPlaceholder)
{
    RecordingSoundSystem system;
    system.mUndecodable.insert("broken.wav");
    SoundSampleRef sample = system.LoadSample("broken.wav");
    ASSERT_NE(*sample, nullptr);
    // LoadSampleFromFile makes only RecordedSample objects, so a failed cast shows that the
    // placeholder came from elsewhere.
    EXPECT_EQ(dynamic_cast<RecordedSample*>(*sample), nullptr);
    EXPECT_EQ(sample->GetName(), "broken.wav");
    EXPECT_EQ(sample->GetSoundSystem(), &system);
    EXPECT_EQ(system.GetSampleCount("broken.wav"), 1);

    // The placeholder stays cached: a second load neither decodes again nor makes another.
    SoundSampleRef second = system.LoadSample("broken.wav");
    EXPECT_EQ(*second, *sample);
    EXPECT_EQ(system.mDecodeRequests.size(), 1u);
    EXPECT_EQ(system.GetSampleCount("broken.wav"), 2);
}

TEST(SoundCache, PlayGoesThroughTheSoundSystemAndAnEmptyHandlePlaysNothing)
{
    RecordingSoundSystem system;
    SoundSampleRef shot = system.LoadSample("shoot2.wav");
    shot.Play();
    // The handle's Play and the sample's own Play both end in the system's Play with the same
    // pointer, hence two equal entries below and none for the empty handle.
    shot->Play();
    SoundSampleRef empty;
    empty.Play();
    EXPECT_EQ(system.mPlayed, (std::vector<SoundSample*>{*shot, *shot}));
}

TEST(SoundCache, CopiesCountAndCopiesOfEmptyHandlesStayEmpty)
{
    RecordingSoundSystem system;
    SoundSampleRef empty;
    SoundSampleRef copyOfEmpty(empty);
    EXPECT_EQ(*copyOfEmpty, nullptr);
    SoundSampleRef assignedEmpty;
    assignedEmpty = empty;
    EXPECT_EQ(*assignedEmpty, nullptr);

    SoundSampleRef original = system.LoadSample("a.wav");
    {
        SoundSampleRef copy(original);
        EXPECT_EQ(*copy, *original);
        EXPECT_EQ(system.GetSampleCount("a.wav"), 2);
    }
    EXPECT_EQ(system.GetSampleCount("a.wav"), 1);
    EXPECT_TRUE(system.mDeleted.empty());
}

TEST(SoundCache, SelfAssignmentKeepsTheCount)
{
    RecordingSoundSystem system;
    SoundSampleRef sample = system.LoadSample("a.wav");
    SoundSampleRef& alias = sample;
    // With a count of 1, releasing the old sample before acquiring the new one would reach 0 and
    // delete the very sample being assigned.
    sample = alias;
    EXPECT_EQ(system.GetSampleCount("a.wav"), 1);
    SoundSampleRef other(sample);
    sample = other; // a different handle on the same sample changes nothing either
    EXPECT_EQ(system.GetSampleCount("a.wav"), 2);
    EXPECT_TRUE(system.mDeleted.empty());
}

TEST(SoundCache, AssignmentReleasesTheOldSampleAndAcquiresTheNew)
{
    RecordingSoundSystem system;
    SoundSampleRef held = system.LoadSample("a.wav");
    SoundSampleRef other = system.LoadSample("b.wav");
    // The count of a.wav drops from 1 to 0, which deletes it, while b.wav rises from 1 to 2.
    held = other;
    EXPECT_EQ(system.GetSampleCount("a.wav"), 0);
    EXPECT_EQ(system.GetSampleCount("b.wav"), 2);
    EXPECT_EQ(system.mDeleted, std::vector<std::string>{"a.wav"});

    // Assigning an empty handle is how a handle lets go early: b.wav falls from 2 to 1 and
    // survives through the other handle.
    held = SoundSampleRef();
    EXPECT_EQ(*held, nullptr);
    EXPECT_EQ(system.GetSampleCount("b.wav"), 1);
    EXPECT_EQ(system.mDeleted.size(), 1u);
}

TEST(SoundCache, SamplesOutsideTheCacheAreIgnored)
{
    RecordingSoundSystem system;
    std::vector<std::string> deleted;
    // Lives on the stack and was never loaded, so the cache must not count or delete it. It
    // reports to its own list, which keeps the system's list for cached samples only.
    RecordedSample stranger(&system, "a.wav", &deleted);
    system.AcquireSample(&stranger);
    system.ReleaseSample(&stranger);
    EXPECT_EQ(system.GetSampleCount("a.wav"), 0);

    // A stranger that only shares a cached name must not count against that entry.
    SoundSampleRef cached = system.LoadSample("a.wav");
    // The cached entry has a count of 1, so if either release were matched by name instead of by
    // pointer, the sample would be deleted under its handle.
    system.ReleaseSample(&stranger);
    system.ReleaseSample(&stranger);
    EXPECT_EQ(system.GetSampleCount("a.wav"), 1);
    EXPECT_TRUE(system.mDeleted.empty());
    system.AcquireSample(&stranger);
    EXPECT_EQ(system.GetSampleCount("a.wav"), 1);
}

TEST(SoundCache, AdoptingConstructorTakesOverTheLoadCount)
{
    RecordingSoundSystem system;
    SoundSampleRef loaded = system.LoadSample("b.wav");
    // Raises the count to 2 by hand, because the constructor below adds none. Without this, two
    // handles would share one count and the first to go would delete the sample.
    system.AcquireSample(*loaded);
    {
        SoundSampleRef adopted(*loaded); // takes the count acquired just above
        EXPECT_EQ(system.GetSampleCount("b.wav"), 2);
    }
    EXPECT_EQ(system.GetSampleCount("b.wav"), 1);
    EXPECT_TRUE(system.mDeleted.empty());
}
