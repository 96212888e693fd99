@echo off
rem runbbs.cmd: starts the BBS and starts it again after each exit it asks
rem its loop for, publishing the web pages after every call. The BBS ends
rem with an errorlevel as each caller logs off when the Session section of
rem its MAX.CTL names the after-call exits (the stock file sets the last two):
rem     After Call Exit      5     a caller from outside logged off
rem     After Local Exit     6     a local logon (the sysop's keyboard) ended
rem     After Edit Exit      11    a caller who left a message logged off
rem     After EchoMail Exit  12    the same, echomail
rem Add the first two lines there (and compile MAX.CTL again) for pages
rem within seconds of every call. 6 for the local exit sits beside 5 and
rem clear of 11, 12 and the nightly 20; the low errorlevels 1 to 4 are left
rem to programs that fail, so that a BBS that cannot start ends the loop.
rem The events file (maximus-events.txt) ends Maximus with errorlevel 20 at
rem night.
rem
rem   errorlevel 0    the sysop shut the BBS down: the loop waits for a
rem                   publishing still running or still due, and ends.
rem   5, 6, 11, 12    your own after-call command (BBS_AFTER_CALL_COMMAND:
rem   (after a call)  your mail tosser, say), then quorix-publish.exe
rem                   started apart, in the background, and the BBS again at
rem                   once. Publishing takes a few seconds, so a call can
rem                   end while the pages of the one before are still being
rem                   made: one more run then waits its turn, and further
rem                   calls ending meanwhile start none, as that run reads
rem                   their files anyway.
rem   errorlevel 20   quorix-publish.exe, then the BBS again. A failed
rem   (nightly)       publish is said (yesterday's pages stay) and does not
rem                   keep the BBS down.
rem   any other       said, and the loop ends with it, so a BBS that fails
rem                   at once is not restarted over and over. Give each
rem                   further exit errorlevel of MAX.CTL a line below.
rem The errorlevels are settings below; keep them as MAX.CTL and the events
rem file set them.
rem
rem The loop's messages, and what quorix-publish.exe says when it keeps the
rem pages, go to the log file BBS_LOG_FILE (runbbs.log beside this file:
rem C:\MAX\runbbs.log for the copy below), each line with its date and
rem time; the loop's own also to the console.
rem
rem A BBS that crashed or was ended from Task Manager ends with an errorlevel
rem the loop does not know (often a large or negative one): it is said and
rem the loop ends. That node's ACTIVExx.BBS stays until the node starts
rem again, so the pages may show a caller on line who is gone; start this
rem loop again.
rem
rem A BBS that ends with one of these errorlevels within seconds of
rem starting, time after time (its event firing again at every start, say),
rem would be restarted thousands of times a minute: after BBS_QUICK_EXITS
rem such quick exits running, the loop waits BBS_RESTART_PAUSE seconds
rem before each further start, saying so, until a run lasts longer.
rem
rem Errorlevels are compared exactly, as "if errorlevel N" means N or more.
rem Copy this file out of C:\QUORIX (a newer zip unpacked there replaces
rem it), e.g. to C:\MAX, and edit the copy, setting QUORIX_PUBLISH to
rem C:\QUORIX\quorix-publish.exe there. Every setting can also be given in
rem the environment.
rem
rem Letters beyond ASCII: cmd reads this file in the console's code page
rem (chcp tells it, e.g. 437 or 850), not in UTF-8, Notepad's default, nor
rem in Notepad's "ANSI" (1252), so a name or path written here with such
rem letters comes out garbled. Keep this file ASCII and give those
rem settings in the environment instead, where they stay whole: in a
rem Command Prompt of the account that runs the loop,
rem     setx BBS_NAME "Cafe Lakeside BBS"    (with its own letters)
rem then start the loop from a new Command Prompt. Or save the copy in that
rem code page with an editor that offers it.
setlocal
rem Maximus waiting for callers (-w): exit= events work only there. A batch
rem file here needs cmd /c in front, or it would not come back to this loop.
if not defined BBS_COMMAND set "BBS_COMMAND=C:\MAX\MAX.EXE -w"
if not defined BBS_USER_FILE set "BBS_USER_FILE=C:\MAX\USER.BBS"
if not defined BBS_CALLERS_LOG set "BBS_CALLERS_LOG=C:\MAX\CALLERS.BBS"
if not defined BBS_WEB_FOLDER set "BBS_WEB_FOLDER=C:\inetpub\wwwroot\bbs"
rem The front page's title. It may hold spaces, & and the like, but no "
rem (and a % is written %% here); letters beyond ASCII: see above.
if not defined BBS_NAME set "BBS_NAME=My BBS"
rem Where visitors call the board, the front page's links: up to three
rem URLs, BBS_ADDRESS_1 to BBS_ADDRESS_3 (telnet://bbs.example.org:2323).
rem The BBS's system folder (that of its MAX.PRM), for who is on line and
rem the board's totals on the front page, e.g. C:\MAX. Not set: none.
set "BBS_PUBLISH_OPTIONS="
if defined BBS_ADDRESS_1 set BBS_PUBLISH_OPTIONS=%BBS_PUBLISH_OPTIONS% --address "%BBS_ADDRESS_1%"
if defined BBS_ADDRESS_2 set BBS_PUBLISH_OPTIONS=%BBS_PUBLISH_OPTIONS% --address "%BBS_ADDRESS_2%"
if defined BBS_ADDRESS_3 set BBS_PUBLISH_OPTIONS=%BBS_PUBLISH_OPTIONS% --address "%BBS_ADDRESS_3%"
if defined BBS_SYSTEM_FOLDER set BBS_PUBLISH_OPTIONS=%BBS_PUBLISH_OPTIONS% --system-folder "%BBS_SYSTEM_FOLDER%"
rem quorix-publish.exe is found beside this file, in the unpacked zip.
if not defined QUORIX_PUBLISH set "QUORIX_PUBLISH=%~dp0quorix-publish.exe"
rem The errorlevels of MAX.CTL's After Call Exit, After Local Exit, After
rem Edit Exit and After EchoMail Exit, and of the nightly event
rem (maximus-events.txt).
if not defined BBS_AFTER_CALL_EXIT set "BBS_AFTER_CALL_EXIT=5"
if not defined BBS_AFTER_LOCAL_EXIT set "BBS_AFTER_LOCAL_EXIT=6"
if not defined BBS_AFTER_EDIT_EXIT set "BBS_AFTER_EDIT_EXIT=11"
if not defined BBS_AFTER_ECHOMAIL_EXIT set "BBS_AFTER_ECHOMAIL_EXIT=12"
if not defined BBS_NIGHTLY_EXIT set "BBS_NIGHTLY_EXIT=20"
rem Your own work after each call (a mail tosser, a scanner), run by call
rem before the BBS starts again, with the errorlevel in %BBS_ERRORLEVEL%,
rem e.g. C:\MAX\AFTERCALL.CMD. Not set: none.
rem The log file of the loop's messages.
if not defined BBS_LOG_FILE set "BBS_LOG_FILE=%~dp0runbbs.log"
rem A run shorter than this many seconds that ends with one of the exits
rem above is a quick exit; after this many quick exits running, the loop
rem waits this many seconds before each further start.
if not defined BBS_QUICK_EXIT_SECONDS set "BBS_QUICK_EXIT_SECONDS=10"
if not defined BBS_QUICK_EXITS set "BBS_QUICK_EXITS=3"
if not defined BBS_RESTART_PAUSE set "BBS_RESTART_PAUSE=60"
rem The publishing apart runs this file again, from here.
if "%~1"==":publisher" goto publisher
set QUICK_EXITS=0
rem The publishing apart: a request is the file "again" in this folder of
rem the loop's own; the worker, while the folder "worker" is there, takes
rem each request away just before a run reads the files, so a request still
rem there is one a coming run will serve.
:new_state
set "BBS_STATE=%TEMP%\runbbs-%RANDOM%%RANDOM%"
call :make_folder "%BBS_STATE%"
if errorlevel 1 goto new_state

:start
call :seconds STARTED
%BBS_COMMAND%
set BBS_ERRORLEVEL=%errorlevel%
call :seconds ENDED
if "%BBS_ERRORLEVEL%"=="0" goto loop_end
if "%BBS_ERRORLEVEL%"=="%BBS_AFTER_CALL_EXIT%" goto after_call
if "%BBS_ERRORLEVEL%"=="%BBS_AFTER_LOCAL_EXIT%" goto after_call
if "%BBS_ERRORLEVEL%"=="%BBS_AFTER_EDIT_EXIT%" goto after_call
if "%BBS_ERRORLEVEL%"=="%BBS_AFTER_ECHOMAIL_EXIT%" goto after_call
if "%BBS_ERRORLEVEL%"=="%BBS_NIGHTLY_EXIT%" goto nightly
set "MESSAGE=the BBS ended with errorlevel %BBS_ERRORLEVEL%; not starting it again"
call :say
goto loop_end

:nightly
"%QUORIX_PUBLISH%" --utf8 --calls 1000 --board "%BBS_NAME%"%BBS_PUBLISH_OPTIONS% "%BBS_USER_FILE%" "%BBS_CALLERS_LOG%" "%BBS_WEB_FOLDER%"
set PUBLISH_ERRORLEVEL=%errorlevel%
if "%PUBLISH_ERRORLEVEL%"=="0" goto again
set "MESSAGE=quorix-publish ended with errorlevel %PUBLISH_ERRORLEVEL%; starting the BBS again"
call :say
goto again

:after_call
if not defined BBS_AFTER_CALL_COMMAND goto publish_apart
call %BBS_AFTER_CALL_COMMAND%
set COMMAND_ERRORLEVEL=%errorlevel%
if "%COMMAND_ERRORLEVEL%"=="0" goto publish_apart
set "MESSAGE=the after-call command ended with errorlevel %COMMAND_ERRORLEVEL%; starting the BBS again"
call :say
:publish_apart
echo.>"%BBS_STATE%\again"
call :make_folder "%BBS_STATE%\worker"
if errorlevel 1 goto again
start "" /b cmd /c call "%~f0" :publisher
goto again

:again
set /a RAN=ENDED-STARTED
rem A run over midnight: the clock began again at 0.
if %RAN% lss 0 set /a RAN+=86400
set /a QUICK_EXITS+=1
if %RAN% geq %BBS_QUICK_EXIT_SECONDS% set QUICK_EXITS=0
if %QUICK_EXITS% lss %BBS_QUICK_EXITS% goto start
set "MESSAGE=the BBS ended within %BBS_QUICK_EXIT_SECONDS% seconds of starting %QUICK_EXITS% times running, this time with errorlevel %BBS_ERRORLEVEL% (is an event or exit firing at every start?); waiting %BBS_RESTART_PAUSE% seconds before starting it again"
call :say
if %BBS_RESTART_PAUSE% leq 0 goto start
rem ping answers from this machine once a second: N+1 answers take N seconds.
set /a PINGS=BBS_RESTART_PAUSE+1
ping -n %PINGS% 127.0.0.1 >nul
goto start

:loop_end
rem A publishing still running ends first; a request no worker took (one
rem ending just then, say) is served here.
if not exist "%BBS_STATE%\worker" goto no_worker
ping -n 2 127.0.0.1 >nul
goto loop_end
:no_worker
if not exist "%BBS_STATE%\again" goto state_removed
call :make_folder "%BBS_STATE%\worker"
if errorlevel 1 goto loop_end
call :publisher
goto loop_end
:state_removed
rd /s /q "%BBS_STATE%"
exit /b %BBS_ERRORLEVEL%

:publisher
if not exist "%BBS_STATE%\again" goto publisher_done
del "%BBS_STATE%\again"
"%QUORIX_PUBLISH%" --utf8 --calls 1000 --board "%BBS_NAME%"%BBS_PUBLISH_OPTIONS% "%BBS_USER_FILE%" "%BBS_CALLERS_LOG%" "%BBS_WEB_FOLDER%" >"%BBS_STATE%\said.txt" 2>&1
set PUBLISH_ERRORLEVEL=%errorlevel%
if "%PUBLISH_ERRORLEVEL%"=="0" goto publisher
set "MESSAGE=quorix-publish ended with errorlevel %PUBLISH_ERRORLEVEL% after a call; the pages stay as they were:"
call :log
type "%BBS_STATE%\said.txt" >>"%BBS_LOG_FILE%"
goto publisher
:publisher_done
rd "%BBS_STATE%\worker"
rem A request made after the last look, while the folder was still there:
rem serve it, unless the loop has already started a worker for it.
if not exist "%BBS_STATE%\again" exit /b 0
call :make_folder "%BBS_STATE%\worker"
if errorlevel 1 exit /b 0
goto publisher

:make_folder
rem Makes the folder %1 in one step: errorlevel 0 when this made it, 1 when
rem it was there. mkdir leaves the errorlevel as it was when it succeeds.
call :succeed
mkdir %1 2>nul
if errorlevel 1 exit /b 1
exit /b 0
:succeed
exit /b 0

:say
rem Says %MESSAGE% on the console and in the log file.
>&2 echo runbbs: %MESSAGE%
:log
>>"%BBS_LOG_FILE%" echo %DATE% %TIME% runbbs: %MESSAGE%
exit /b 0

:seconds
rem Sets the variable named %1 to the seconds since midnight by %TIME%:
rem H:MM:SS.cc, with a space before a one-digit hour, or commas; a clock
rem of minutes and AM or PM (wine's) gives no seconds, counted as 0. The
rem 100 in front keeps 08 and 09 from being read as octal.
for /f "tokens=1-3 delims=:.,AMPamp " %%a in ("%TIME%") do set /a "%1=(100%%a %% 100)*3600+(100%%b %% 100)*60+(100%%c %% 100)"
exit /b 0
