@echo off
rem runbbs.cmd: starts the BBS and starts it again after each exit it asks
rem its loop for. The events file (maximus-events.txt) ends Maximus with
rem errorlevel 20 at night; the stock MAX.CTL ends it with 11 (After Edit
rem Exit) or 12 (After EchoMail Exit) when a caller who left a message or
rem echomail logs off, for the loop to do the after-message work.
rem
rem   errorlevel 0    the sysop shut the BBS down: the loop ends.
rem   errorlevel 20   quorix-publish.exe, then the BBS again. A failed
rem   (nightly)       publish is said (yesterday's pages stay) and does not
rem                   keep the BBS down.
rem   errorlevel 11,  the BBS again at once, not published: the pages show
rem   12 (message,    the user file and the callers log, which a message
rem   echomail)       hardly changes, and publishing waits for both files
rem                   to settle while the node stays down. Put your mail
rem                   tosser or scanner at :after_message below.
rem   any other       said, and the loop ends with it, so a BBS that fails
rem                   at once is not restarted over and over. Give each
rem                   further exit errorlevel of MAX.CTL a line below.
rem The three errorlevels are settings below; keep them as MAX.CTL and the
rem events file set them.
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
setlocal
rem Maximus waiting for callers (-w): exit= events work only there. A batch
rem file here needs cmd /c in front, or it would not come back to this loop.
if not defined BBS_COMMAND set "BBS_COMMAND=C:\MAX\MAX.EXE -w"
if not defined BBS_USER_FILE set "BBS_USER_FILE=C:\MAX\USER.BBS"
if not defined BBS_CALLERS_LOG set "BBS_CALLERS_LOG=C:\MAX\CALLERS.BBS"
if not defined BBS_WEB_FOLDER set "BBS_WEB_FOLDER=C:\inetpub\wwwroot\bbs"
rem The front page's title. It may hold spaces, & and the like, but no "
rem (and a % is written %% here). cmd reads this file in the console's
rem code page (chcp tells it, e.g. 437 or 850): a copy whose name holds
rem letters beyond ASCII must be saved in that code page, not in UTF-8.
if not defined BBS_NAME set "BBS_NAME=My BBS"
rem quorix-publish.exe is found beside this file, in the unpacked zip.
if not defined QUORIX_PUBLISH set "QUORIX_PUBLISH=%~dp0quorix-publish.exe"
rem The errorlevels of the nightly event (maximus-events.txt) and of
rem MAX.CTL's After Edit Exit and After EchoMail Exit.
if not defined BBS_NIGHTLY_EXIT set "BBS_NIGHTLY_EXIT=20"
if not defined BBS_AFTER_EDIT_EXIT set "BBS_AFTER_EDIT_EXIT=11"
if not defined BBS_AFTER_ECHOMAIL_EXIT set "BBS_AFTER_ECHOMAIL_EXIT=12"
rem A run shorter than this many seconds that ends with one of those three
rem is a quick exit; after this many quick exits running, the loop waits
rem this many seconds before each further start.
if not defined BBS_QUICK_EXIT_SECONDS set "BBS_QUICK_EXIT_SECONDS=10"
if not defined BBS_QUICK_EXITS set "BBS_QUICK_EXITS=3"
if not defined BBS_RESTART_PAUSE set "BBS_RESTART_PAUSE=60"
set QUICK_EXITS=0

:start
call :seconds STARTED
%BBS_COMMAND%
set BBS_ERRORLEVEL=%errorlevel%
call :seconds ENDED
if "%BBS_ERRORLEVEL%"=="0" exit /b 0
if "%BBS_ERRORLEVEL%"=="%BBS_NIGHTLY_EXIT%" goto nightly
if "%BBS_ERRORLEVEL%"=="%BBS_AFTER_EDIT_EXIT%" goto after_message
if "%BBS_ERRORLEVEL%"=="%BBS_AFTER_ECHOMAIL_EXIT%" goto after_message
>&2 echo runbbs: the BBS ended with errorlevel %BBS_ERRORLEVEL%; not starting it again
exit /b %BBS_ERRORLEVEL%

:nightly
"%QUORIX_PUBLISH%" --utf8 --calls 1000 --board "%BBS_NAME%" "%BBS_USER_FILE%" "%BBS_CALLERS_LOG%" "%BBS_WEB_FOLDER%"
set PUBLISH_ERRORLEVEL=%errorlevel%
if not "%PUBLISH_ERRORLEVEL%"=="0" >&2 echo runbbs: quorix-publish ended with errorlevel %PUBLISH_ERRORLEVEL%; starting the BBS again
goto again

:after_message
rem The mail tosser or scanner goes here.
goto again

:again
set /a RAN=ENDED-STARTED
rem A run over midnight: the clock began again at 0.
if %RAN% lss 0 set /a RAN+=86400
set /a QUICK_EXITS+=1
if %RAN% geq %BBS_QUICK_EXIT_SECONDS% set QUICK_EXITS=0
if %QUICK_EXITS% lss %BBS_QUICK_EXITS% goto start
>&2 echo runbbs: the BBS ended within %BBS_QUICK_EXIT_SECONDS% seconds of starting %QUICK_EXITS% times running, this time with errorlevel %BBS_ERRORLEVEL% (is an event or exit firing at every start?); waiting %BBS_RESTART_PAUSE% seconds before starting it again
if %BBS_RESTART_PAUSE% leq 0 goto start
rem ping answers from this machine once a second: N+1 answers take N seconds.
set /a PINGS=BBS_RESTART_PAUSE+1
ping -n %PINGS% 127.0.0.1 >nul
goto start

:seconds
rem Sets the variable named %1 to the seconds since midnight by %TIME%:
rem H:MM:SS.cc, with a space before a one-digit hour, or commas; a clock
rem of minutes and AM or PM (wine's) gives no seconds, counted as 0. The
rem 100 in front keeps 08 and 09 from being read as octal.
for /f "tokens=1-3 delims=:.,AMPamp " %%a in ("%TIME%") do set /a "%1=(100%%a %% 100)*3600+(100%%b %% 100)*60+(100%%c %% 100)"
exit /b 0
